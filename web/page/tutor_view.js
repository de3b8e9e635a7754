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

// What Bix and his balloon keep clear of: what the pupil works with and
// reads, measured on the page (page coordinates, whole pixels taking in
// every part of a pixel covered) for the module's rule of where he stands.
const KEPT_CLEAR = '#machine .control, #hint, #voice-note, #riprendi, #notebook, #bar';

export function sendKeptClear(core) {
  const bounds = {
    left: 0, top: 0,
    width: Math.max(innerWidth, document.documentElement.scrollWidth),
    height: Math.max(innerHeight, document.documentElement.scrollHeight),
  };
  const taken = [...document.querySelectorAll(KEPT_CLEAR)].filter((e) => !e.closest('[hidden]')).map((e) => {
    const r = e.getBoundingClientRect();
    const left = Math.floor(r.left + scrollX), top = Math.floor(r.top + scrollY);
    return { left, top, width: Math.ceil(r.right + scrollX) - left, height: Math.ceil(r.bottom + scrollY) - top };
  }).filter((a) => a.width > 0 && a.height > 0);
  core.tutor.keepClear(bounds, taken);
}

export function makeTutorView({ core, figure, bix, balloon, character, onWords }) {
  const frames = character.frames.map((svg) => URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' })));
  const bw = character.width, bh = character.height;
  let shownScale = 0;
  let timer = 0;
  let shownFrame = -1;
  let last = null;
  let lastWords = '';
  let placedFor = '';

  // The balloon laid out with `words` at the page's left edge, where they
  // have all the page's width to wrap in up to `widest` (none: the
  // stylesheet's), then narrowed to its longest line: the box it takes,
  // in whole pixels taking in every part of one, so that its lines break
  // where they did as measured.
  const fitWords = (words, widest) => {
    balloon.style.width = balloon.style.height = '';
    balloon.style.maxWidth = widest ? `${widest}px` : '';
    balloon.style.left = balloon.style.top = '0px';
    balloon.textContent = words;
    const range = document.createRange();
    range.selectNodeContents(balloon);
    const style = getComputedStyle(balloon);
    const across = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight)
      + parseFloat(style.borderLeftWidth) + parseFloat(style.borderRightWidth);
    const w = Math.ceil(range.getBoundingClientRect().width + across);
    balloon.style.width = `${w}px`;
    return { w, h: Math.ceil(balloon.getBoundingClientRect().height) };
  };
  // The module keeps room beside him for his balloon with any line he says.
  const hidden = balloon.hidden;
  balloon.hidden = false;
  const boxes = core.tutor.balloonLines().map((line) => fitWords(line));
  core.tutor.balloonRoom(Math.max(...boxes.map((b) => b.w)), Math.max(...boxes.map((b) => b.h)));
  balloon.hidden = hidden;
  balloon.textContent = '';

  // The balloon's place is found once for its whole text, where the module
  // puts a box of that size beside him as things lie now (page coordinates,
  // as Bix's); the balloon drawn grows inside that box with the words shown,
  // from its edges that face him, so it is never larger than its words and
  // never reaches past the box that was found clear.
  let room = null;
  const placeBalloon = (whole) => {
    const { w, h } = fitWords(whole);
    sendKeptClear(core);
    const at = core.tutor.balloon(w, h);
    room = {
      x: at.x, y: at.y, w, h,
      across: at.side.startsWith('right') ? 0 : at.side.startsWith('left') ? 1 : 0.5,
      down: at.side === 'over' || at.side.endsWith('Feet') ? 1 : 0,
    };
    balloon.textContent = '';
  };
  const fillBalloon = (words) => {
    const { w, h } = fitWords(words, room.w);
    balloon.style.left = `${room.x + Math.round((room.w - Math.min(w, room.w)) * room.across)}px`;
    balloon.style.top = `${room.y + Math.round((room.h - Math.min(h, room.h)) * room.down)}px`;
  };

  const draw = (look) => {
    bix.hidden = !look.visible;
    if (look.visible) {
      // Where the module has him stand, and as large: smaller where the
      // room is low.
      if (look.scale !== shownScale) {
        shownScale = look.scale;
        bix.style.width = `${Math.round(bw * look.scale / 1000)}px`;
        bix.style.height = `${Math.round(bh * look.scale / 1000)}px`;
      }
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
    if (!words) {
      placedFor = '';
      return;
    }
    // Placed anew for a new text, or where he stands now.
    const placing = `${whole}@${look.x},${look.y},${look.scale}`;
    if (placing !== placedFor) {
      placedFor = placing;
      placeBalloon(whole);
    }
    if (balloon.textContent !== words) fillBalloon(words);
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
    // What he keeps clear of moved (the notebook opened or closed, the
    // drawing zoomed, the info panel shown): his balloon is placed anew
    // even where he stays.
    placeAgain() {
      placedFor = '';
      tick();
    },
    get look() { return last; },
  };
}
