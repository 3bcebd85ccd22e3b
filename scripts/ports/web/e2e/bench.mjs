// The main thread's cost of a frame of play in the browser, against a floor page that only
// fills a 1024 x 768 canvas and calls putImageData at every animation frame: both in one
// headless chromium, measured in turn over the same spans so that the machine's load falls on
// both alike. Also the frames the game dropped at 60 Hz in play, and what the console said
// of deprecated interfaces. A benchmark: it prints figures and fails only when it cannot
// measure.
// node bench.mjs <address> [report.json] [seconds per span, 5]
import {Tab, finish, check, launch, sleep, step} from './player.mjs';

const address = process.argv[2];
const span = Number(process.argv[4] || 5) * 1000;
const rounds = 3;
const report = {};

// The floor: the least a page can do to show a 1024 x 768 picture of its own each frame.
const floorPage = `<!doctype html><html><body style="margin:0;background:#000">
<canvas id="c" width="1024" height="768"></canvas><script>
const ctx = document.getElementById('c').getContext('2d', {willReadFrequently: true});
const image = new ImageData(1024, 768);
const pixels = new Uint32Array(image.data.buffer);
window.frames = 0;
const tick = () => {
  pixels.fill(0xff000000 | (frames & 0xff));
  ctx.putImageData(image, 0, 0);
  frames++;
  requestAnimationFrame(tick);
};
requestAnimationFrame(tick);
</script></body></html>`;

// Milliseconds of the main thread's tasks, from chromium's own count.
const busyMs = async (cdp) => {
  const {metrics} = await cdp.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'TaskDuration').value * 1000;
};

const browser = await launch(['--autoplay-policy=no-user-gesture-required']);
const tab = new Tab(browser);
const consoleSaid = [];
try {
  step('the floor page and the game, side by side');
  const floor = await browser.newPage();
  await floor.setViewport({width: 1280, height: 800});
  await floor.setContent(floorPage);
  const floorCdp = await floor.createCDPSession();
  await floorCdp.send('Performance.enable');

  const page = await tab.open(address);
  page.on('console', (m) => {
    if (/deprecat|ScriptProcessor/i.test(m.text())) consoleSaid.push(`${m.type()}: ${m.text()}`);
  });
  const gameCdp = await page.createCDPSession();
  await gameCdp.send('Performance.enable');
  await tab.firstPicture();
  await tab.skipIntro();
  await tab.tap('Space');
  await tab.waitFor('the playfield', (s) => s.playfield);

  // One span of play: fire held, the cannon swept from side to side; the game's frames and
  // the page's animation frames counted, and the gaps between them.
  const playSpan = async () => {
    await page.bringToFront();
    await page.keyboard.down('Space');
    const before = await page.evaluate(() => [krellixStats.frames, krellixPageFrames.length]);
    const busy = await busyMs(gameCdp);
    const end = Date.now() + span;
    for (let i = 0; Date.now() < end; i++) {
      const s = await tab.screen();
      if (s.gameOver) {
        await page.keyboard.up('Space');
        await tab.waitFor('the title', (t) => t.title, 30);
        await tab.tap('Space');
        await tab.waitFor('the playfield', (t) => t.playfield);
        await page.keyboard.down('Space');
      }
      const key = i % 8 < 4 ? 'ArrowLeft' : 'ArrowRight';
      await page.keyboard.down(key);
      await sleep(250);
      await page.keyboard.up(key);
    }
    const ms = (await busyMs(gameCdp)) - busy;
    const after = await page.evaluate((from) => {
      const t = krellixPageFrames.slice(from);
      let dropped = 0;
      for (let i = 1; i < t.length; i++) dropped += Math.max(0, Math.round((t[i] - t[i - 1]) / (1000 / 60)) - 1);
      return [krellixStats.frames, krellixPageFrames.length, dropped];
    }, before[1]);
    await page.keyboard.up('Space');
    return {ms, frames: after[0] - before[0], pageFrames: after[1] - before[1], dropped: after[2]};
  };
  const floorSpan = async () => {
    await floor.bringToFront();
    const before = await floor.evaluate(() => frames);
    const busy = await busyMs(floorCdp);
    await sleep(span);
    return {ms: (await busyMs(floorCdp)) - busy, frames: (await floor.evaluate(() => frames)) - before};
  };

  const game = {ms: 0, frames: 0, pageFrames: 0, dropped: 0};
  const least = {ms: 0, frames: 0};
  for (let r = 0; r < rounds; r++) {
    const f = await floorSpan();
    const g = await playSpan();
    for (const k of Object.keys(least)) least[k] += f[k];
    for (const k of Object.keys(game)) game[k] += g[k];
    step(`round ${r + 1}: floor ${(f.ms / f.frames).toFixed(2)} ms a frame, ` +
         `game ${(g.ms / g.frames).toFixed(2)} ms a frame, ${g.dropped} frames dropped`);
  }
  report.floorMsPerFrame = Number((least.ms / least.frames).toFixed(3));
  report.gameMsPerFrame = Number((game.ms / game.frames).toFixed(3));
  report.ratio = Number((report.gameMsPerFrame / report.floorMsPerFrame).toFixed(2));
  report.gameFps = Number((game.frames * 1000 / (rounds * span)).toFixed(1));
  report.droppedFrames = game.dropped;
  report.deprecations = consoleSaid;
  step(`main thread: game ${report.gameMsPerFrame} ms a frame, floor ` +
       `${report.floorMsPerFrame} ms: ${report.ratio} x (target 1.5 x); ${report.gameFps} ` +
       `frames a second, ${report.droppedFrames} dropped; console: ${consoleSaid.length ? consoleSaid.join('; ') : 'no deprecation'}`);
  check(game.frames > 0 && least.frames > 0, 'both pages were measured');
} catch (e) {
  check(false, e.message);
} finally {
  await browser.close();
}
finish('bench', report, process.argv[3]);
