// The page around the game: the canvas scaled to fit (beside the touch controls when they are
// shown, krellix-touch.js), full screen on request, the sound started by the first key press,
// click or touch, the saved files kept in IndexedDB, and the frame counts that the tests read.
'use strict';
(() => {
  const canvas = document.getElementById('canvas');
  const stage = document.getElementById('stage');
  const soundNote = document.getElementById('sound');

  // The canvas scaled by the page, aspect kept, black around it. Applied once the game shows
  // its first frame: SDL measures the canvas's size on the page when it opens its window.
  const touch = window.krellixTouch;
  let fitting = false;
  const fit = () => {
    const width = window.innerWidth, height = window.innerHeight;
    const placed = touch && touch.place(width, height);
    if (!fitting) return;
    const scale = Math.min(width / 1024, height / 768);
    const {x, y, scale: s} = placed || {
      x: (width - 1024 * scale) / 2, y: (height - 768 * scale) / 2, scale};
    canvas.classList.add('fitted');
    canvas.style.transform = `translate(${x}px, ${y}px) scale(${s})`;
  };
  window.addEventListener('resize', fit);
  if (touch) touch.onChange(fit);
  fit();

  // Full screen by the button or by F2, a key the game does not read.
  const fullScreen = () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  };
  document.getElementById('fullscreen').addEventListener('click', (e) => {
    e.currentTarget.blur();
    fullScreen();
  });
  window.addEventListener('keydown', (e) => {
    if (e.code === 'F2') {
      e.preventDefault();
      fullScreen();
    }
  }, true);

  // The sound at the music's own rate, so that the game converts nothing it need not; the
  // browser lets it run from the first key press or click. Whatever the game plays goes
  // through a meter on its way out (the tests read it).
  const stats = window.krellixStats = {
    frames: 0, firstFrame: null, frameTimes: [], audio: 'none', level: () => 0, gameMs: 0,
    workerMs: 0, ended: false, savesAsked: 0, savesDone: 0,
  };
  let audio = null;
  try {
    audio = new AudioContext({sampleRate: 44100});
  } catch (e) {
    try { audio = new AudioContext(); } catch (e2) { audio = null; }
  }
  if (audio) {
    const out = audio.destination;
    const meter = audio.createAnalyser();
    meter.fftSize = 2048;
    meter.connect(out);
    Object.defineProperty(audio, 'destination', {value: meter});
    const samples = new Float32Array(meter.fftSize);
    stats.level = () => {
      meter.getFloatTimeDomainData(samples);
      let sum = 0;
      for (const s of samples) sum += s * s;
      return Math.sqrt(sum / samples.length);
    };
    const shown = () => {
      stats.audio = audio.state;
      soundNote.hidden = audio.state === 'running';
    };
    audio.addEventListener('statechange', shown);
    shown();
    const start = () => {
      if (audio.state !== 'running') audio.resume().then(shown, shown);
    };
    for (const type of ['keydown', 'mousedown', 'touchstart', 'pointerdown', 'touchend', 'click'])
      window.addEventListener(type, start, true);
  } else {
    soundNote.textContent = 'This browser plays no sound.';
  }

  // The game's sound output (audio/web/system_audio.cpp): an AudioWorklet of the page's own
  // (krellix-audio.js) plays the mixer's blocks, which the page asks the game for whenever
  // the worklet has less than a tenth of a second ahead of it.
  const output = {
    rate: () => (audio && audio.audioWorklet && window.AudioWorkletNode ? audio.sampleRate : 0),
    node: null,
    running: false,
    // `fill` mixes the next block of `frames` frames and gives its 16-bit samples.
    start(fill, frames) {
      output.running = true;
      audio.audioWorklet.addModule('krellix-audio.js').then(() => {
        if (!output.running) return;
        const node = output.node = new AudioWorkletNode(
            audio, 'krellix-output', {numberOfInputs: 0, outputChannelCount: [2]});
        node.connect(audio.destination);
        const lead = Math.round(audio.sampleRate / 10);
        let written = 0, played = 0;
        const topUp = () => {
          while (output.running && written - played < lead) {
            const block = fill();
            const samples = new Float32Array(block.length);
            for (let i = 0; i < block.length; i++) samples[i] = block[i] / 32768;
            node.port.postMessage(samples, [samples.buffer]);
            written += frames;
          }
        };
        node.port.onmessage = (e) => {
          played = e.data;
          topUp();
        };
        topUp();
      }, (e) => console.error(`Krellix plays no sound: ${e}`));
    },
    stop() {
      output.running = false;
      if (output.node) output.node.disconnect();
      output.node = null;
    },
  };

  // The saved files, byte for byte, in the browser's own storage: read before the game
  // starts, written when it saves. Another tab of the game saves into the same storage: what
  // it keeps reaches this tab at once, so that the game here, which reads the table again
  // when it saves, keeps the other tab's rows.
  const saved = new Map();
  const fresh = new Set();  // names another tab saved since this one started reading
  let db = null;
  let tabs = null;
  try {
    tabs = new BroadcastChannel('krellix-saves');
    tabs.onmessage = (e) => {
      const {name, bytes} = e.data || {};
      if (typeof name !== 'string' || !(bytes instanceof Uint8Array)) return;
      saved.set(name, bytes);
      fresh.add(name);
    };
  } catch (e) {
    tabs = null;
  }
  const readSaves = () => new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open('krellix', 1);
    } catch (e) {
      resolve();
      return;
    }
    request.onupgradeneeded = () => request.result.createObjectStore('files');
    request.onerror = () => resolve();
    request.onsuccess = () => {
      db = request.result;
      const store = db.transaction('files', 'readonly').objectStore('files');
      const cursor = store.openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) {
          resolve();
          return;
        }
        const name = String(c.key);
        if (c.value instanceof Uint8Array && !fresh.has(name)) saved.set(name, c.value);
        c.continue();
      };
      cursor.onerror = () => resolve();
    };
  });

  // Shown when the game stops at a fatal error: the same text as on the desktops.
  let errors = '';
  const failed = document.getElementById('failed');
  const fail = (text) => {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    failed.textContent = text;
    failed.hidden = false;
    soundNote.hidden = true;
    loading.hidden = true;
  };

  // The first visit's progress: the program (its code and pictures) is nearly all of what the
  // page fetches, and its fetch starts at once, beside the script that runs it; its bytes are
  // counted as they come, and compiled as they come too. The release's list gives its size
  // (a host that compresses gives only the compressed one).
  const loading = document.getElementById('loading');
  const loadingBar = document.getElementById('loading-bar');
  const loadingText = document.getElementById('loading-text');
  const release = window.krellixRelease || {files: {}};
  stats.loading = [];
  const showLoaded = (got, total) => {
    const fraction = total > 0 ? Math.min(got / total, 1) : 0;
    const last = stats.loading[stats.loading.length - 1];
    if (total > 0 && last && fraction - last[1] < 0.002 && fraction < 1) return;
    stats.loading.push([performance.now(), fraction]);
    loadingBar.style.width = `${(fraction * 100).toFixed(1)}%`;
    loading.setAttribute('aria-valuenow', String(Math.round(fraction * 100)));
    const mb = (n) => (n / 1e6).toFixed(1);
    loadingText.textContent = got >= total && total > 0 ? 'Starting\u2026'
                              : total > 0 ? `Loading ${mb(got)} of ${mb(total)} MB`
                              : `Loading ${mb(got)} MB`;
  };
  // The sounds and the music, files of the release beside the program (assets/...): fetched
  // once the program itself has come, so that the first picture does not wait for them; the
  // game waits for each when it needs it (files/web/assets.cpp). A failed fetch is tried
  // again twice.
  const apart = new Map();  // the store's path -> {state: 0 coming, 1 here, -1 never; bytes}
  for (const name of Object.keys(release.files))
    if (name.startsWith('assets/')) apart.set(name.slice(7), {state: 0, bytes: null});
  let fetchingApart = false;
  const fetchApart = () => {
    if (fetchingApart) return;
    fetchingApart = true;
    for (const [path, entry] of apart) {
      const get = (tries) => fetch(`assets/${path}`, {credentials: 'same-origin'})
          .then((r) => {
            if (!r.ok) throw new Error(`${r.status}`);
            return r.arrayBuffer();
          })
          .then((bytes) => {
            entry.bytes = new Uint8Array(bytes);
            entry.state = 1;
          }, (e) => {
            if (tries > 1) {
              setTimeout(() => get(tries - 1), 1000);
            } else {
              entry.state = -1;
              console.error(`Krellix could not fetch "${path}": ${e.message || e}`);
            }
          });
      get(3);
    }
  };
  const fetched = {
    state: (path) => (apart.has(path) ? apart.get(path).state : -1),
    bytes: (path) => apart.get(path).bytes,
  };

  const program = fetch('krellix.wasm', {credentials: 'same-origin'});
  const counted = (response) => {
    if (!response.ok) throw new Error(`krellix.wasm: ${response.status}`);
    const total = release.files['krellix.wasm'] ||
                  (response.headers.get('Content-Encoding') ? 0
                   : Number(response.headers.get('Content-Length')) || 0);
    if (!response.body || !window.ReadableStream) return response;
    const reader = response.body.getReader();
    let got = 0;
    showLoaded(0, total);
    return new Response(new ReadableStream({
      async pull(controller) {
        const {done, value} = await reader.read();
        if (done) {
          showLoaded(total || got, total || got);
          controller.close();
          fetchApart();
          return;
        }
        got += value.byteLength;
        showLoaded(got, total);
        controller.enqueue(value);
      },
    }), {headers: {'Content-Type': 'application/wasm'}});
  };
  const instantiate = (imports, receive) => {
    program.then(counted).then((response) => (WebAssembly.instantiateStreaming
        ? WebAssembly.instantiateStreaming(response, imports)
        : response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports))))
        .then((result) => {
          fetchApart();
          receive(result.instance, result.module);
        }, (e) => fail(`Krellix could not be loaded (${e.message || e}). ` +
                       'Reload the page to try again.'));
    return {};
  };

  window.Module = {
    canvas,
    instantiateWasm: instantiate,
    krellixFetched: fetched,
    preRun: [() => {
      Module.addRunDependency('krellix-saves');
      readSaves().then(() => Module.removeRunDependency('krellix-saves'));
    }],
    print: (text) => console.log(text),
    printErr: (text) => {
      errors += text;
      console.error(text);
    },
    // The game ended by Escape on the title screen, or stopped at a fatal error: out of full
    // screen, the note says so, with a button to play again.
    krellixEnded: () => {
      stats.ended = true;
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      if (touch) touch.hide();
      document.getElementById('ended').hidden = false;
      soundNote.hidden = true;
    },
    onExit: (status) => {
      if (status === 0) return;
      fail(errors || `Krellix stopped (${status}).`);
    },
    krellixAudio: output,
    krellixSaved: saved,
    // Each save is a transaction of its own, committed at once and written through to the
    // disk: the game saves a change the moment it is made, and the page may be reloaded,
    // closed or lost right after. The tests read how many are done.
    krellixSave: (name, bytes) => {
      saved.set(name, bytes);
      if (!db) return;
      stats.savesAsked += 1;
      try {
        const tx = db.transaction('files', 'readwrite', {durability: 'strict'});
        tx.objectStore('files').put(bytes, name);
        tx.oncomplete = () => {
          stats.savesDone += 1;
        };
        tx.onabort = () => console.error(`Krellix could not keep "${name}": ${tx.error}`);
        if (tx.commit) tx.commit();
      } catch (e) {
        console.error(`Krellix could not keep "${name}": ${e}`);
      }
      // Told after the write is queued, so that another tab's save comes after it in the store.
      if (tabs) tabs.postMessage({name, bytes});
    },
    // The page hidden or closed is the browser's counterpart of the window closing: the game
    // writes its files then, and goes on.
    krellixSaveWanted: false,
    krellixWake: null,
    // The game asks for typed characters (a name being entered).
    krellixTypingAsked: () => {
      if (touch) touch.typingAsked();
    },
    krellixFrameShown: () => {
      const now = performance.now();
      if (stats.firstFrame === null) {
        stats.firstFrame = now;
        loading.hidden = true;
        keepOffline();
        fitting = true;
        fit();
      }
      stats.frames += 1;
      stats.frameTimes.push(now);
      if (stats.frameTimes.length > 4000) stats.frameTimes.splice(0, 2000);
    },
  };
  document.getElementById('again').addEventListener('click', () => location.reload());

  // The copy kept for playing offline (krellix-offline.js) is made once the first picture is
  // up, so that it never competes with the first visit's own download.
  const keepOffline = () => {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('krellix-offline.js').catch(
        (e) => console.warn(`Krellix will not play offline: ${e}`));
  };
  const wantSave = () => {
    Module.krellixSaveWanted = true;
    if (Module.krellixWake) Module.krellixWake();
  };
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') wantSave();
  });
  window.addEventListener('pagehide', wantSave);
})();
