// The machine's beeps through Web Audio: a square tone of the asked pitch
// and length. The audio context starts at the first beep, which always
// follows a click or a key.
let context = null;

export function beep(hz, ms) {
  const Audio = window.AudioContext || window.webkitAudioContext;
  if (!Audio) return;
  try {
    context = context || new Audio();
    if (context.state === 'suspended') context.resume();
    const osc = context.createOscillator();
    const gain = context.createGain();
    osc.type = 'square';
    osc.frequency.value = hz;
    gain.gain.value = 0.08;
    osc.connect(gain).connect(context.destination);
    const t = context.currentTime;
    osc.start(t);
    osc.stop(t + ms / 1000);
  } catch (e) {
    // No sound on this computer: the game goes on silent.
  }
}
