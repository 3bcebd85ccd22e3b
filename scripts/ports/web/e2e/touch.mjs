// The browser release on a touch screen, in headless chromium's touch emulation, upright at
// 390 x 844 and on its side at 844 x 390: the controls fit a thumb and leave the picture
// clear, a tap skips the intro, a whole game is played by touch alone (the title's keys, move,
// fire, pause), a name is typed on the system's keyboard, and it is stored.
// node touch.mjs <address> [report.json]; exits non-zero on a failure.
import {
  Tab, check, checkStoredName, finish, launch, play, seedLowTable, sleep, step, text,
} from './player.mjs';

const address = process.argv[2];
const report = {};
const browser = await launch();

// Fingers on the page's touch screen, through chromium's own touch input: each finger has a
// name (the key it holds) and stays down until lifted, so several can be down at once.
class Fingers {
  constructor(page, cdp) {
    this.page = page;
    this.cdp = cdp;
    this.points = new Map();
  }
  send(type) {
    const touchPoints = [...this.points.values()].map(({x, y, id}) => ({x, y, id}));
    return this.cdp.send('Input.dispatchTouchEvent', {type, touchPoints});
  }
  async down(name, {x, y}) {
    // Chromium numbers the fingers down at once from 0, up to 15.
    const used = new Set([...this.points.values()].map((p) => p.id));
    let id = 0;
    while (used.has(id)) id++;
    this.points.set(name, {x, y, id});
    await this.send('touchStart');
  }
  // Chromium lets go of the fingers missing from the list it is given.
  async up(name) {
    if (!this.points.delete(name)) return;
    await this.send(this.points.size ? 'touchMove' : 'touchEnd');
  }
  async tap(name, at, ms = 80) {
    await this.down(name, at);
    await sleep(ms);
    await this.up(name);
  }
}

// Where each control is, as the page lays it out.
const boxes = (page) => page.evaluate(() => {
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return {x: r.x, y: r.y, w: r.width, h: r.height, shown: r.width > 0 && r.height > 0};
  };
  const controls = {};
  for (const b of document.querySelectorAll('#touch button')) {
    const name = b.id || `${b.parentElement.id}:${b.dataset.key}`;
    controls[name] = {...box(b), hidden: b.hidden};
  }
  return {canvas: box(document.getElementById('canvas')), controls};
});
const centre = (b) => ({x: b.x + b.w / 2, y: b.y + b.h / 2});
const overlaps = (a, b) =>
  a.x < b.x + b.w - 1 && b.x < a.x + a.w - 1 && a.y < b.y + b.h - 1 && b.y < a.y + a.h - 1;

const playByTouch = async (width, height, finishName) => {
  const label = `${width} x ${height}`;
  const context = await browser.createBrowserContext();
  const tab = new Tab(context);
  try {
    await seedLowTable(context, address);
    step(`${label}: the page on a touch screen`);
    const page = await tab.open(address, {width, height, isMobile: true, hasTouch: true});
    const fingers = new Fingers(page, await page.createCDPSession());
    await tab.firstPicture();

    const laid = await boxes(page);
    const controls = Object.entries(laid.controls).filter(([, b]) => !b.hidden);
    const upright = height > width;
    check(controls.length >= 7 && controls.every(([, b]) => b.shown),
          `${label}: the touch controls are shown (${controls.map(([n]) => n).join(', ')})`);
    const small = controls.filter(([, b]) => b.w < 44 || b.h < 44).map(([n]) => n);
    const big = ['move:ArrowLeft', 'move:ArrowRight', 'fire:Space']
                    .filter((n) => laid.controls[n].w < 64 || laid.controls[n].h < 64);
    check(small.length === 0 && big.length === 0,
          `${label}: every control fits a thumb, moving and firing larger (${small}${big})`);
    const {canvas} = laid;
    const covering = controls.filter(([, b]) => overlaps(b, canvas)).map(([n]) => n);
    const outside = controls.filter(([, b]) => b.x < 0 || b.y < 0 || b.x + b.w > width + 1 ||
                                               b.y + b.h > height + 1).map(([n]) => n);
    check(covering.length === 0 && outside.length === 0,
          `${label}: the controls lie ${upright ? 'below the picture' : 'on the bars beside it'}` +
          `, all on screen (over it: ${covering}; off screen: ${outside})`);
    check(Math.abs(canvas.w - Math.min(width, height * 4 / 3)) < 2 &&
              (upright ? canvas.y < 1 : Math.abs(canvas.h - height) < 2),
          `${label}: the picture is as large as the screen allows it ` +
              `(${Math.round(canvas.w)} x ${Math.round(canvas.h)} at ${Math.round(canvas.y)})`);
    report[`${width}x${height}`] = {picture: [Math.round(canvas.w), Math.round(canvas.h)]};

    const at = (name) => centre(laid.controls[name]);
    const picture = centre(canvas);
    await tab.skipIntro(() => fingers.tap('picture', picture));
    check(true, `${label}: a tap on the picture skips the intro`);

    // The title's keys: the music off, the joypad's key (no joypad here: nothing changes).
    await sleep(1000);
    const playing = await page.evaluate(() => krellixStats.level());
    check(playing > 0.005, `${label}: the first touch starts the music (rms ${playing.toFixed(4)})`);
    await fingers.tap('music', at('keys-left:KeyM'));
    await fingers.tap('joypad', at('keys-left:KeyJ'));
    await sleep(300);
    const music = await page.evaluate(() => krellixStats.level());
    check(music < 0.002, `${label}: MUSIC stops the music (rms ${music.toFixed(4)})`);

    const names = {
      Space: 'fire:Space', ArrowLeft: 'move:ArrowLeft', ArrowRight: 'move:ArrowRight',
      KeyP: 'keys-right:KeyP',
    };
    let started = false;
    await play(tab, {
      // The game starts from START, fires from FIRE; a name is ended by DONE, shown with it.
      down: async (k) => {
        if (k === 'Enter') {
          await page.waitForFunction(() => !document.getElementById('name-done').hidden,
                                     {timeout: 10000});
          return fingers.down(k, centre((await boxes(page)).controls['name-done']));
        }
        const name = k === 'Space' && !started ? 'keys-left:Space' : names[k];
        return fingers.down(k, at(name));
      },
      up: (k) => {
        if (k === 'Space') started = true;
        return fingers.up(k);
      },
    }, report[`${width}x${height}`]);

    step(`${label}: PAUSE holds the game, PAUSE again lets it go on`);
    await tab.waitFor('the cannon on screen', (s) => s.cannonX > 0 || s.gameOver);
    await fingers.tap('KeyP', at(names.KeyP));
    await sleep(300);
    const still = (await tab.screen()).cannonX;
    await fingers.down('ArrowRight', at(names.ArrowRight));
    await sleep(800);
    const stillAfter = (await tab.screen()).cannonX;
    await fingers.up('ArrowRight');
    await fingers.tap('KeyP', at(names.KeyP));
    check(still > 0 && Math.abs(stillAfter - still) < 3,
          `${label}: the cannon stays put while paused (${still} -> ${stillAfter})`);

    step(`${label}: the game played on until it is lost`);
    await tab.waitFor('"GAME OVER"', (s) => s.gameOver, 300);
    await tab.waitFor('the name entry', (s) => s.nameEntry, 30);
    await page.waitForFunction(() => !document.getElementById('type-name').hidden,
                               {timeout: 10000});
    const nameAt = centre((await boxes(page)).controls['type-name']);
    await fingers.tap('name', nameAt);
    const focused = await page.waitForFunction(
        () => document.activeElement && document.activeElement.id === 'typing',
        {timeout: 5000}).then(() => true, () => false);
    check(focused, `${label}: NAME opens the system's keyboard`);
    // As the system's keyboard types: text put into the field, and its delete key.
    for (const c of 'abx') await page.keyboard.sendCharacter(c), await sleep(80);
    await page.keyboard.press('Backspace');
    for (const c of '-c') await page.keyboard.sendCharacter(c), await sleep(80);
    await sleep(300);
    if (finishName === 'done') await fingers.tap('done', centre((await boxes(page)).controls['name-done']));
    else await page.keyboard.press('Enter');
    await tab.waitFor('the title after the name entry', (s) => s.lastScoreLine && s.title);
    check(true, `${label}: ${finishName === 'done' ? 'DONE' : 'the keyboard\'s Enter'} ends the name`);

    // The player turns to another tab: the game keeps what it has.
    const other = await context.newPage();
    await other.goto(new URL('icon.png', address).href);
    await other.bringToFront();
    const end = Date.now() + 20000;
    while (Date.now() < end && !(text(await tab.stored('scores')) || '').includes('AB-C'))
      await sleep(200);
    await checkStoredName(tab, 'AB-C');
    const config = await tab.stored('config');
    check(JSON.stringify(config) === JSON.stringify([0, 0, 0, 0, 0, 0, 0, 0]),
          `${label}: the stored "config" has the music off (${config})`);
    check(tab.problems.length === 0,
          `${label}: no page or console error${tab.problems.length ? ': ' + tab.problems.join('; ') : ''}`);
  } catch (e) {
    check(false, `${label}: ${e.message}${tab.problems.length ? ' (' + tab.problems.join('; ') + ')' : ''}`);
    if (tab.page)
      await tab.page.screenshot({path: `touch-${width}x${height}-failure.png`}).catch(() => {});
  } finally {
    await context.close();
  }
};

try {
  await playByTouch(390, 844, 'done');
  await playByTouch(844, 390, 'enter');
} finally {
  await browser.close();
}
finish('touch', report, process.argv[3]);
