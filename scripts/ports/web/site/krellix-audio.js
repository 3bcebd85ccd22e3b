// The page's sound output, an AudioWorklet processor: plays the blocks that the game's mixer
// made, posted from the page's thread as interleaved stereo, and tells the page every few
// render quanta how many frames it has played so far, so that the page keeps it a little
// ahead. A block not there in time is silence, and is not counted as played.
'use strict';
class KrellixOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];
    this.at = 0;
    this.played = 0;
    this.quanta = 0;
    this.port.onmessage = (e) => this.blocks.push(e.data);
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    for (let i = 0; i < left.length; i++) {
      const block = this.blocks[0];
      if (!block) {
        left[i] = 0;
        if (right) right[i] = 0;
        continue;
      }
      left[i] = block[this.at];
      if (right) right[i] = block[this.at + 1];
      this.at += 2;
      this.played++;
      if (this.at >= block.length) {
        this.blocks.shift();
        this.at = 0;
      }
    }
    if (++this.quanta % 4 === 0) this.port.postMessage(this.played);
    return true;
  }
}
registerProcessor('krellix-output', KrellixOutput);
