// Runs in the page before its own scripts. It counts what reaches the speakers and times frames,
// for the test to read back as window.webTestProbe.
(() => {
  const probe = { heard: 0, peak: 0, contexts: [], frames: [] };
  window.webTestProbe = probe;

  // Everything connected to a context's destination is also fed to one tap per context, which
  // counts the samples louder than the noise floor and passes nothing on.
  const connect = AudioNode.prototype.connect;
  const taps = new WeakMap();
  const tapFor = (context) => {
    let tap = taps.get(context);
    if (!tap) {
      tap = context.createScriptProcessor(1024, 2, 2);
      tap.onaudioprocess = (e) => {
        for (let c = 0; c < e.inputBuffer.numberOfChannels; c++) {
          const samples = e.inputBuffer.getChannelData(c);
          for (let i = 0; i < samples.length; i++) {
            const v = Math.abs(samples[i]);
            if (v > 1e-3) probe.heard++;
            if (v > probe.peak) probe.peak = v;
          }
        }
        for (let c = 0; c < e.outputBuffer.numberOfChannels; c++) e.outputBuffer.getChannelData(c).fill(0);
      };
      connect.call(tap, context.destination);
      taps.set(context, tap);
      probe.contexts.push(context);
    }
    return tap;
  };
  AudioNode.prototype.connect = function (target, ...rest) {
    const result = connect.call(this, target, ...rest);
    if (target instanceof AudioDestinationNode) connect.call(this, tapFor(this.context));
    return result;
  };
  probe.audioStates = () => probe.contexts.map((c) => c.state);

  // Each animation-frame callback's start and how long it ran, kept for the last 4096 frames.
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((time) => {
    const start = performance.now();
    try {
      callback(time);
    } finally {
      probe.frames.push([start, performance.now() - start]);
      if (probe.frames.length > 4096) probe.frames.splice(0, probe.frames.length - 4096);
    }
  });
})();
