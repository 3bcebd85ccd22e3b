// Two tabs of the game open at once, each ending a game with a new name: every save keeps the
// other tab's row, and the store ends with both.
// node tabs.mjs <address> [report.json]; exits non-zero on a failure.
import {Tab, check, finish, launch, step, text} from './player.mjs';

const address = process.argv[2];
const browser = await launch();
const tabs = [new Tab(browser), new Tab(browser)];

// A table below zero, so that a game ended at once, scoring 0, enters it as row 0; `names` are
// the rows of 0 on top, in the order they were saved.
const belowZero = (names) => {
  let t = names.map((n) => `0\r\n${n}\r\n`).join('');
  for (let i = 0; i + names.length < 10; i++) t += `${-1 - i}\r\nLOW${i}\r\n`;
  return t;
};

// A tab brought to the front, as a player switches to it: the other one is then hidden, and
// saves. A key pressed while the focus comes back counts as held across the return, so keys
// wait until the game has drawn frames with the focus back.
const toFront = async (tab) => {
  await tab.page.bringToFront();
  await tab.page.waitForFunction(
      () => document.visibilityState === 'visible' && document.hasFocus(), {timeout: 30000});
  const frames = await tab.page.evaluate(() => krellixStats.frames);
  await tab.page.waitForFunction((f) => krellixStats.frames > f + 2, {timeout: 30000}, frames);
};

const problems = () => tabs.flatMap((t) => t.problems);
try {
  step('two tabs at once, each ending a game with a new name');
  const seed = new Tab(browser);
  seed.page = await browser.newPage();
  await seed.page.goto(new URL('icon.png', address).href);
  await seed.store('scores', belowZero([]));
  await seed.page.close();
  // Both read the table before either saves.
  for (const tab of tabs) {
    await tab.open(address);
    await tab.firstPicture();
    await tab.skipIntro();
  }
  const keys = [['KeyA', 'KeyN', 'KeyN'], ['KeyB', 'KeyO', 'KeyB']];
  for (const [i, tab] of tabs.entries()) {
    await toFront(tab);
    await tab.tap('Space');
    await tab.waitFor('a game in the tab', (s) => s.playfield);
    await tab.tap('Escape');
    await tab.waitFor('"GAME OVER" in the tab', (s) => s.gameOver);
    await tab.waitFor('the name entry for a score of 0', (s) => s.nameEntry, 30);
    for (const key of keys[i]) await tab.tap(key, 80);
    await tab.tap('Enter');
    await tab.waitFor('the title after the name entry', (s) => s.lastScoreLine && s.title);
  }
  for (const tab of tabs) {
    await toFront(tab);
    await tab.tap('Escape');
    await tab.ended();
  }
  const both = text(await tabs[0].stored('scores'));
  check(both === belowZero(['ANN', 'BOB']),
        `the stored table holds both tabs' rows, the first saved above (${JSON.stringify(both)})`);
  check(problems().length === 0,
        `no page or console error${problems().length ? ': ' + problems().join('; ') : ''}`);
} catch (e) {
  check(false, `${e.message}${problems().length ? ' (' + problems().join('; ') + ')' : ''}`);
  for (const [i, tab] of tabs.entries())
    if (tab.page) await tab.page.screenshot({path: `tabs-failure-${i}.png`}).catch(() => {});
} finally {
  await browser.close();
}
finish('tabs', {}, process.argv[3]);
