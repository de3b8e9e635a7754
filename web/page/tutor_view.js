// Bix on the page: the request queue of the module decides what he shows,
// says and where he stands; this draws his look, puts his balloon beside
// him and speaks through the browser's speech synthesis.

// The browser's voice, as the module's queue asks for it (see web_tutor.cpp).
export function makeVoice() {
  const synth = window.speechSynthesis;
  const encoder = new TextEncoder();
  let voice = null;
  let spoken = 0;
  let done = true;
  const choose = () => {
    const voices = synth ? synth.getVoices() : [];
    voice = voices.find((v) => /^it([-_]|$)/i.test(v.lang)) || null;
  };
  if (synth) {
    choose();
    synth.addEventListener?.('voiceschanged', choose);
  }
  return {
    get italian() { return voice !== null; },
    ready: () => voice !== null,
    say(words) {
      spoken = 0;
      done = false;
      const u = new SpeechSynthesisUtterance(words);
      u.voice = voice;
      u.lang = voice.lang;
      u.onboundary = (e) => {
        spoken = encoder.encode(words.slice(0, e.charIndex + (e.charLength || 0))).length;
      };
      u.onend = u.onerror = () => {
        spoken = encoder.encode(words).length;
        done = true;
      };
      synth.speak(u);
    },
    spokenBytes: () => spoken,
    finished: () => done,
    stop() {
      done = true;
      synth?.cancel();
    },
  };
}

export function makeTutorView({ core, figure, bix, balloon, character, onWords }) {
  const frames = character.frames.map((svg) => URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' })));
  bix.style.width = `${character.width}px`;
  bix.style.height = `${character.height}px`;
  let timer = 0;
  let shownFrame = -1;
  let last = null;
  let lastWords = '';

  const draw = (look) => {
    bix.hidden = !look.visible;
    if (look.visible) {
      bix.style.left = `${look.x}px`;
      bix.style.top = `${look.y}px`;
      bix.style.opacity = String(look.opacity / 1000);
      if (look.frame !== shownFrame && frames[look.frame]) {
        figure.src = frames[look.frame];
        shownFrame = look.frame;
      }
    }
    const words = look.visible && look.balloon ? look.balloonText : '';
    // Screen readers hear each balloon once, whole, not word by word.
    const whole = words ? look.balloonWords : '';
    if (whole !== lastWords) {
      lastWords = whole;
      if (whole) onWords(whole);
    }
    balloon.hidden = !words;
    if (words && balloon.textContent !== words) balloon.textContent = words;
    if (words) {
      // Beside him, on the side with more room, kept on the screen.
      const w = balloon.offsetWidth, h = balloon.offsetHeight;
      const left = look.x > innerWidth / 2 ? look.x - w - 8 : look.x + character.width + 8;
      balloon.style.left = `${Math.max(4, Math.min(innerWidth - w - 4, left))}px`;
      balloon.style.top = `${Math.max(4, Math.min(innerHeight - h - 4, look.y))}px`;
    }
  };
  const tick = () => {
    timer = 0;
    const look = core.tutor.update();
    last = look;
    draw(look);
    schedule(look);
  };
  const schedule = (look) => {
    clearTimeout(timer);
    if (!look.loaded || look.next < 0) return;
    timer = setTimeout(tick, Math.max(16, look.next - performance.now()));
  };
  balloon.addEventListener('click', () => {
    core.tutor.command('skip');
    tick();
  });
  return {
    // After any request: the look may change at once.
    wake: () => tick(),
    get look() { return last; },
  };
}
