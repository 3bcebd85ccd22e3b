// The page around the game in headless chromium: full screen by its button, and Escape on the
// title there, which ends the game, leaves full screen and shows the note with a way to play
// again.
// node page.mjs <address> [report.json]; exits non-zero on a failure.
import {Tab, check, finish, launch, sleep, step} from './player.mjs';

const address = process.argv[2];
const report = {};
const browser = await launch();
const tab = new Tab(browser);

try {
  step('full screen, then Escape on the title');
  const page = await tab.open(address);
  await tab.firstPicture();
  await tab.skipIntro();
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null, {timeout: 10000});
  check(true, 'the button shows the game in full screen');
  await tab.tap('Escape');
  await tab.ended();
  await page.waitForFunction(() => document.fullscreenElement === null, {timeout: 10000})
      .catch(() => {});
  const after = await page.evaluate(() => {
    const note = document.getElementById('ended');
    const box = note.getBoundingClientRect();
    const again = document.getElementById('again');  // missing on an older page
    return {
      full: document.fullscreenElement !== null, note: !note.hidden && box.height > 0,
      again: again !== null && !again.hidden && again.getBoundingClientRect().width > 0,
    };
  });
  check(!after.full, 'Escape on the title leaves full screen');
  check(after.note && after.again, 'the note says the game has ended, with "Play again" on it');
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  await tab.firstPicture();
  await tab.waitFor('the intro again', (s) => s.introLogo, 60);
  check(true, '"Play again" starts the game afresh');
  check(tab.problems.length === 0,
        `no page or console error${tab.problems.length ? ': ' + tab.problems.join('; ') : ''}`);
} catch (e) {
  check(false, `${e.message}${tab.problems.length ? ' (' + tab.problems.join('; ') + ')' : ''}`);
  if (tab.page) await tab.page.screenshot({path: 'page-failure.png'}).catch(() => {});
} finally {
  await browser.close();
}
finish('page', report, process.argv[3]);
