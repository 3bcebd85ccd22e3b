// The browser release as a player meets it, in headless chromium: the intro, the title, a
// game played with the keys, a name typed into the table, the table kept across a reload, the
// sound started by the first key press, and the frame rate measured.
// node scenario.mjs <address> [report.json]; exits non-zero on the first failure.
import {writeFileSync} from 'node:fs';
import puppeteer from 'puppeteer-core';

const address = process.argv[2];
const reportPath = process.argv[3];
const report = {};
const failures = [];
let passes = 0;
const step = (text) => console.log(`- ${text}`);
const check = (ok, text) => {
  console.log(`${ok ? 'PASS' : 'FAIL'} ${text}`);
  if (ok) passes++;
  else failures.push(text);
  return ok;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// What the canvas shows, read in the page from its pixels with the same tests as the desktop
// player's-eye runs use.
const readScreen = () => {
  const c = document.getElementById('canvas');
  const d = c.getContext('2d').getImageData(0, 0, 1024, 768).data;
  const at = (x, y) => 4 * (y * 1024 + x);
  const count = (x0, y0, x1, y1, test) => {
    let n = 0;
    for (let y = y0; y < y1; y++)
      for (let x = x0; x < x1; x++) {
        const i = at(x, y);
        if (test(d[i], d[i + 1], d[i + 2])) n++;
      }
    return n;
  };
  const yellow = (r, g, b) => r > 180 && g > 180 && b < 100;
  const dimYellow = (r, g, b) => r > 140 && r < 235 && g > 140 && g < 235 && b < 70;
  const gold = (r, g, b) => r > 170 && g > 130 && b < 90 && r >= g;
  const white = (r, g, b) => r > 215 && g > 215 && b > 215;
  const lilac = (r, g, b) => r > 120 && b > 140 && g + 20 < b;
  const lightGrey = (r, g, b) => r > 150 && g > 150 && b > 150;
  const playfield = count(0, 16, 256, 48, gold) > 150 && count(768, 16, 1024, 48, gold) > 150;
  const title = !playfield && count(300, 160, 724, 392, yellow) > 400;
  // The cannon's centre: the middle of the 64 columns of its rows holding the most light grey.
  const column = new Array(1024).fill(0);
  for (let x = 0; x < 1024; x++)
    for (let y = 704; y < 736; y++) {
      const i = at(x, y);
      if (lightGrey(d[i], d[i + 1], d[i + 2])) column[x]++;
    }
  let best = 0, bestAt = 0, window = 0;
  for (let x = 0; x < 1024; x++) {
    window += column[x] - (x >= 64 ? column[x - 64] : 0);
    if (window > best) best = window, bestAt = x - 63;
  }
  let cannonX = -1;
  if (best >= 400) {
    let sum = 0;
    for (let x = Math.max(bestAt, 0); x < bestAt + 64; x++) sum += x * column[x];
    cannonX = Math.round(sum / best);
  }
  let score = '';
  for (let y = 16; y < 48; y += 2)
    for (let x = 0; x < 256; x += 2) {
      const i = at(x, y);
      score += gold(d[i], d[i + 1], d[i + 2]) ? '1' : '0';
    }
  return {
    playfield, title, cannonX, score,
    introLogo: count(312, 264, 712, 504, lilac) > 20000,
    gameOver: playfield && count(400, 376, 624, 392, yellow) > 150,
    nameEntry: title && count(200, 524, 824, 540, white) > 300,
    lastScoreLine: count(300, 440, 724, 456, dimYellow) > 40,
  };
};

const browser = await puppeteer.launch({
  executablePath: process.env.KRELLIX_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--window-size=1280,800', '--disable-background-timer-throttling',
         '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'],
});
let page;
const problems = [];
const screen = () => page.evaluate(readScreen);
const waitFor = async (what, test, seconds = 30) => {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await screen();
    if (test(s)) return s;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
};
const tap = async (key, ms = 60) => {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
};
const stored = (name) => page.evaluate((n) => new Promise((resolve) => {
  const open = indexedDB.open('krellix', 1);
  open.onupgradeneeded = () => open.result.createObjectStore('files');
  open.onsuccess = () => {
    const get = open.result.transaction('files').objectStore('files').get(n);
    get.onsuccess = () => {
      open.result.close();
      resolve(get.result ? Array.from(get.result) : null);
    };
  };
}), name);
const text = (bytes) => (bytes ? String.fromCharCode(...bytes) : null);

const openGame = async () => {
  page = await browser.newPage();
  await page.setViewport({width: 1280, height: 800});
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // Every animation frame of the page from its start: a long gap is the page held up.
  await page.evaluateOnNewDocument(() => {
    window.krellixPageFrames = [];
    const tick = (t) => {
      window.krellixPageFrames.push(t);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await page.goto(address);
};

// Skips the intro as a player would: a press while the pictures still load is dropped, so
// one more once the logo has gone.
const skipIntro = async () => {
  await waitFor('the intro\'s large logo', (s) => s.introLogo, 60);
  await tap('Space');
  let again = false;
  return waitFor('the title screen after the intro', (s) => {
    if (s.title) return true;
    if (!again && !s.introLogo) {
      again = true;
      tap('Space');
    }
    return false;
  }, 60);
};

try {
  // A table of low scores in the page's storage, put there from another page of the site.
  page = await browser.newPage();
  await page.goto(new URL('icon.png', address).href);
  let low = '';
  for (let i = 0; i < 10; i++) low += `${10 - i}\r\nLOW${i}\r\n`;
  await page.evaluate((t) => new Promise((resolve) => {
    const open = indexedDB.open('krellix', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('files');
    open.onsuccess = () => {
      const tx = open.result.transaction('files', 'readwrite');
      tx.objectStore('files').put(new Uint8Array([...t].map((c) => c.charCodeAt(0))), 'scores');
      tx.oncomplete = () => resolve();
    };
  }), low);
  await page.close();

  step('the page loads and shows the intro');
  await openGame();
  await page.waitForFunction(() => window.krellixStats && krellixStats.firstFrame !== null,
                             {timeout: 60000});
  report.firstPictureMs = Math.round(await page.evaluate(() => krellixStats.firstFrame));
  const before = await page.evaluate(() => ({
    audio: krellixStats.audio, note: !document.getElementById('sound').hidden}));
  check(before.note && before.audio !== 'running',
        `before any key the sound waits and the page says so (${before.audio})`);

  await skipIntro();
  report.titleAtMs = Math.round(await page.evaluate(() => performance.now()));
  step('the title screen');
  await sleep(1500);
  const sound = await page.evaluate(() => ({
    audio: krellixStats.audio, note: !document.getElementById('sound').hidden,
    level: krellixStats.level()}));
  report.titleMusicRms = Number(sound.level.toFixed(4));
  check(sound.audio === 'running' && !sound.note,
        `the first key press starts the sound and the note goes (${sound.audio})`);
  check(sound.level > 0.005, `the mixer's output is not silent (rms ${sound.level.toFixed(4)})`);

  step('Space starts a game; the arrows move the cannon');
  await tap('Space');
  await waitFor('the playfield', (s) => s.playfield);
  const playStart = await page.evaluate(
      () => [performance.now(), krellixStats.frames, krellixStats.gameMs]);
  const move = async (key, direction) => {
    for (let attempt = 0; attempt < 4; attempt++) {
      const from = (await waitFor('the cannon on screen', (s) => s.cannonX > 0 || s.gameOver))
                       .cannonX;
      await page.keyboard.down(key);
      let to = from;
      const end = Date.now() + 3000;
      while (Date.now() < end && (to - from) * direction < 40) {
        await sleep(50);
        const s = await screen();
        if (s.cannonX > 0) to = s.cannonX;
      }
      await page.keyboard.up(key);
      if ((to - from) * direction >= 40) return `${from} -> ${to}`;
    }
    return null;
  };
  const right = await move('ArrowRight', +1);
  check(right !== null, `the right arrow moves the cannon right (${right})`);
  const left = await move('ArrowLeft', -1);
  check(left !== null, `the left arrow moves the cannon left (${left})`);

  step('firing until the score rises, for at least 10 s of play');
  const noScore = (await screen()).score;
  await page.keyboard.down('Space');
  let hit = false;
  const giveUp = Date.now() + 120000;
  for (let round = 0; Date.now() < giveUp; round++) {
    const s = await screen();
    const elapsed = (await page.evaluate(() => performance.now())) - playStart[0];
    if (s.score !== noScore && s.playfield && !s.gameOver) hit = true;
    if (hit && elapsed > 10000) break;
    if (s.gameOver) {
      await page.keyboard.up('Space');
      await waitFor('the title after a lost game', (t) => t.title, 30);
      await tap('Space');
      await waitFor('another game', (t) => t.playfield);
      await page.keyboard.down('Space');
      continue;
    }
    const goRight = s.cannonX > 0 && s.cannonX < 432 ? true : s.cannonX > 592 ? false : round % 4 < 2;
    await tap(goRight ? 'ArrowRight' : 'ArrowLeft', 100);
    await sleep(200);
  }
  const playEnd = await page.evaluate(
      () => [performance.now(), krellixStats.frames, krellixStats.gameMs]);
  report.gameMsPerFrame = Number(((playEnd[2] - playStart[2]) / (playEnd[1] - playStart[1]))
                                     .toFixed(2));
  report.playSeconds = Number(((playEnd[0] - playStart[0]) / 1000).toFixed(1));
  report.playFps = Number(((playEnd[1] - playStart[1]) * 1000 / (playEnd[0] - playStart[0]))
                              .toFixed(1));
  check(hit, 'firing kills aliens and the score rises');
  // Figures, not checks: they hang on the machine's load (docs/performance.md keeps them).
  step(`${report.playFps} frames a second over ${report.playSeconds} s of play`);
  await tap('Escape');
  await page.keyboard.up('Space');
  await waitFor('"GAME OVER"', (s) => s.gameOver);
  await waitFor('the name entry', (s) => s.nameEntry, 30);
  step('a name typed lands in the table');
  // The keys of the main block, as a player types them ("-" alone would be the keypad's).
  for (const key of ['KeyA', 'KeyB', 'Minus', 'KeyC']) await tap(key, 80);
  await page.keyboard.down('Shift');
  await tap('Digit1', 80);
  await page.keyboard.up('Shift');
  await sleep(300);
  await tap('Enter');
  await waitFor('the title after the name entry', (s) => s.lastScoreLine && s.title);
  await tap('Escape');
  report.quitAtMs = Math.round(await page.evaluate(() => performance.now()));
  await page.waitForFunction(() => krellixStats.ended, {timeout: 60000});
  const [gaps, gapAt] = await page.evaluate(() => {
    const t = window.krellixPageFrames.filter((f) => f >= krellixStats.firstFrame);
    let most = 0, at = 0;
    for (let i = 1; i < t.length; i++)
      if (t[i] - t[i - 1] > most) most = t[i] - t[i - 1], at = t[i - 1];
    return [most, at];
  });
  report.longestGapAtMs = Math.round(gapAt);
  report.longestPageFrameGapMs = Math.round(gaps);
  step(`the longest gap between the page's frames from the first picture on: ` +
       `${Math.round(gaps)} ms`);
  const scores = text(await stored('scores'));
  const config = await stored('config');
  const row = scores ? scores.match(/(-?\d+)\r\nAB-C\r\n/) : null;
  check(row !== null, `"AB-C" is in the stored table (${JSON.stringify(scores)})`);
  if (row) {
    const score = Number(row[1]);
    let expected = '', placed = false, rows = 0;
    for (let i = 0; i < 10 && rows < 10; i++) {
      if (!placed && score > 10 - i) {
        expected += `${score}\r\nAB-C\r\n`;
        placed = true;
        if (++rows === 10) break;
      }
      expected += `${10 - i}\r\nLOW${i}\r\n`;
      rows++;
    }
    check(scores === expected, 'the stored "scores" holds the new row in its place, byte for byte');
  }
  check(JSON.stringify(config) === JSON.stringify([0, 0, 0, 1, 0, 0, 0, 0]),
        `the stored "config" is the eight bytes of music on, joypad off (${config})`);

  step('after a reload the table is still there');
  await page.reload();
  await page.waitForFunction(() => window.krellixStats && krellixStats.firstFrame !== null,
                             {timeout: 60000});
  await skipIntro();
  await tap('Escape');
  await page.waitForFunction(() => krellixStats.ended, {timeout: 60000});
  check(text(await stored('scores')) === scores,
        'the reloaded game read the table and wrote it back the same');
  check(problems.length === 0, `no page or console error${problems.length ? ': ' + problems.join('; ') : ''}`);
} catch (e) {
  check(false, `${e.message}${problems.length ? ' (' + problems.join('; ') + ')' : ''}`);
  if (page) await page.screenshot({path: 'scenario-failure.png'}).catch(() => {});
} finally {
  await browser.close();
}
if (reportPath) writeFileSync(reportPath, JSON.stringify(report, null, 2) + '\n');
console.log(JSON.stringify(report));
console.log(`web: ${passes} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
