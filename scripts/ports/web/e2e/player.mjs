// What every browser scenario shares: the checks and their tally, headless chromium, what the
// canvas shows (read from its pixels with the same tests as the desktop player's-eye runs use),
// waits for a state of the screen, the page's stored files.
import {writeFileSync} from 'node:fs';
import puppeteer from 'puppeteer-core';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export const tally = {passes: 0, failures: []};
export const step = (text) => console.log(`- ${text}`);
export const check = (ok, text) => {
  console.log(`${ok ? 'PASS' : 'FAIL'} ${text}`);
  if (ok) tally.passes++;
  else tally.failures.push(text);
  return ok;
};

// Writes the figures, prints the tally and ends the process with its verdict.
export const finish = (name, report, reportPath) => {
  if (reportPath) writeFileSync(reportPath, JSON.stringify(report, null, 2) + '\n');
  console.log(JSON.stringify(report));
  console.log(`web ${name}: ${tally.passes} passed, ${tally.failures.length} failed`);
  process.exit(tally.failures.length === 0 ? 0 : 1);
};

export const launch = (args = []) => puppeteer.launch({
  executablePath: process.env.KRELLIX_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--window-size=1280,800', '--disable-background-timer-throttling',
         '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
         ...args],
});

// What the canvas shows. Runs in the page.
export const readScreen = () => {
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

// One tab of the game: its page, the problems its console reports, and waits on its screen.
export class Tab {
  constructor(browser) {
    this.browser = browser;
    this.page = null;
    this.problems = [];
  }

  // A new tab at `address`, at `viewport`, with every animation frame of the page counted
  // from its start (a long gap is the page held up); `prepare` is given the page before it
  // goes there.
  async open(address, viewport = {width: 1280, height: 800}, prepare = async () => {}) {
    this.page = await this.browser.newPage();
    await prepare(this.page);
    await this.page.setViewport(viewport);
    this.page.on('console', (m) => {
      if (m.type() === 'error') this.problems.push(`console: ${m.text()}`);
    });
    this.page.on('pageerror', (e) => this.problems.push(`page error: ${e.message}`));
    await this.page.evaluateOnNewDocument(() => {
      window.krellixPageFrames = [];
      const tick = (t) => {
        window.krellixPageFrames.push(t);
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await this.page.goto(address);
    return this.page;
  }

  screen() { return this.page.evaluate(readScreen); }

  async waitFor(what, test, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const s = await this.screen();
      if (test(s)) return s;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await sleep(100);
    }
  }

  firstPicture() {
    return this.page.waitForFunction(
        () => window.krellixStats && krellixStats.firstFrame !== null, {timeout: 60000});
  }

  ended() { return this.page.waitForFunction(() => krellixStats.ended, {timeout: 60000}); }

  async tap(key, ms = 60) {
    await this.page.keyboard.down(key);
    await sleep(ms);
    await this.page.keyboard.up(key);
  }

  // Skips the intro as a player would, by `press` (Space unless told): a press while the
  // pictures still load is dropped, so one more once the logo has gone.
  async skipIntro(press = () => this.tap('Space')) {
    await this.waitFor('the intro\'s large logo', (s) => s.introLogo, 60);
    await press();
    let again = false;
    return this.waitFor('the title screen after the intro', (s) => {
      if (s.title) return true;
      if (!again && !s.introLogo) {
        again = true;
        press();
      }
      return false;
    }, 60);
  }

  // The bytes stored under `name` in the page's IndexedDB, or null.
  stored(name) {
    return this.page.evaluate((n) => new Promise((resolve) => {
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
  }

  // Puts `text` under `name` in the page's IndexedDB.
  store(name, text) {
    return this.page.evaluate((n, t) => new Promise((resolve) => {
      const open = indexedDB.open('krellix', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('files');
      open.onsuccess = () => {
        const tx = open.result.transaction('files', 'readwrite');
        tx.objectStore('files').put(new Uint8Array([...t].map((c) => c.charCodeAt(0))), n);
        tx.oncomplete = () => {
          open.result.close();
          resolve();
        };
      };
    }), name, text);
  }
}

export const text = (bytes) => (bytes ? String.fromCharCode(...bytes) : null);

// A table of ten low scores, 10 down to 1, so that any kill enters it.
export const lowTable = () => {
  let low = '';
  for (let i = 0; i < 10; i++) low += `${10 - i}\r\nLOW${i}\r\n`;
  return low;
};

// Puts the low table in the site's storage, from another page of the site.
export const seedLowTable = async (browser, address) => {
  const tab = new Tab(browser);
  tab.page = await browser.newPage();
  await tab.page.goto(new URL('icon.png', address).href);
  await tab.store('scores', lowTable());
  await tab.page.close();
};

// A game played with `keys` (down(name) and up(name), names as the keyboard's codes: Space,
// ArrowLeft, ArrowRight), from the title on: Space starts it, the arrows move the cannon, and
// it fires until the score rises, for at least 10 s of play (a lost game is started again).
// The frame figures go into `report`.
export const play = async (tab, keys, report) => {
  const press = async (key, ms) => {
    await keys.down(key);
    await sleep(ms);
    await keys.up(key);
  };
  const {page} = tab;
  step('Space starts a game; the arrows move the cannon');
  await press('Space', 60);
  await tab.waitFor('the playfield', (s) => s.playfield);
  const playStart = await page.evaluate(
      () => [performance.now(), krellixStats.frames, krellixStats.gameMs]);
  const move = async (key, direction) => {
    for (let attempt = 0; attempt < 4; attempt++) {
      const from = (await tab.waitFor('the cannon on screen', (s) => s.cannonX > 0 || s.gameOver))
                       .cannonX;
      await keys.down(key);
      let to = from;
      const end = Date.now() + 3000;
      while (Date.now() < end && (to - from) * direction < 40) {
        await sleep(50);
        const s = await tab.screen();
        if (s.cannonX > 0) to = s.cannonX;
      }
      await keys.up(key);
      if ((to - from) * direction >= 40) return `${from} -> ${to}`;
    }
    return null;
  };
  const right = await move('ArrowRight', +1);
  check(right !== null, `right moves the cannon right (${right})`);
  const left = await move('ArrowLeft', -1);
  check(left !== null, `left moves the cannon left (${left})`);

  step('firing until the score rises, for at least 10 s of play');
  const noScore = (await tab.screen()).score;
  await keys.down('Space');
  let hit = false;
  const giveUp = Date.now() + 120000;
  for (let round = 0; Date.now() < giveUp; round++) {
    const s = await tab.screen();
    const elapsed = (await page.evaluate(() => performance.now())) - playStart[0];
    if (s.score !== noScore && s.playfield && !s.gameOver) hit = true;
    if (hit && elapsed > 10000) break;
    if (s.gameOver) {
      // Lost before the time was up: a kill enters the table, whose name is left empty.
      await keys.up('Space');
      const t = await tab.waitFor('the title after a lost game', (u) => u.title, 30);
      if (t.nameEntry) {
        await press('Enter', 60);
        await tab.waitFor('the title after the name entry', (u) => u.title && !u.nameEntry, 30);
      }
      await press('Space', 60);
      await tab.waitFor('another game', (t) => t.playfield);
      await keys.down('Space');
      continue;
    }
    const goRight = s.cannonX > 0 && s.cannonX < 432 ? true : s.cannonX > 592 ? false : round % 4 < 2;
    await press(goRight ? 'ArrowRight' : 'ArrowLeft', 100);
    await sleep(200);
  }
  await keys.up('Space');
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
};

// The stored table holds `name` among the low rows, and every new row (a game lost early
// leaves one with an empty name) in its place, byte for byte.
export const checkStoredName = async (tab, name) => {
  const scores = text(await tab.stored('scores'));
  const lines = scores ? scores.split('\r\n') : [];
  const rows = [];
  for (let i = 0; i + 1 < lines.length; i += 2) rows.push([Number(lines[i]), lines[i + 1]]);
  check(rows.some(([, n]) => n === name), `"${name}" is in the stored table (${JSON.stringify(scores)})`);
  // Each new row goes just below every row with an equal or higher score.
  let expected = [];
  for (let i = 0; i < 10; i++) expected.push([10 - i, `LOW${i}`]);
  for (const [score, n] of rows.filter(([, n]) => !/^LOW\d$/.test(n))) {
    let at = 0;
    while (at < expected.length && score <= expected[at][0]) at++;
    expected.splice(at, 0, [score, n]);
    expected = expected.slice(0, 10);
  }
  check(scores === expected.map(([sc, n]) => `${sc}\r\n${n}\r\n`).join(''),
        'the stored "scores" holds the new rows in their places, byte for byte');
  return scores;
};
