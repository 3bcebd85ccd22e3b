// The browser release as a player meets it, in headless chromium: the intro, the title, a
// game played with the keys, a name typed into the table, the table kept across a reload, the
// sound started by the first key press, and the frame rate measured.
// node scenario.mjs <address> [report.json]; exits non-zero on the first failure.
import {
  Tab, check, checkStoredName, finish, launch, play, seedLowTable, sleep, step, text,
} from './player.mjs';

const address = process.argv[2];
const report = {};
const browser = await launch();
const tab = new Tab(browser);

try {
  // A table of low scores in the page's storage, put there from another page of the site.
  await seedLowTable(browser, address);

  step('the page loads and shows the intro');
  const page = await tab.open(address);
  await tab.firstPicture();
  report.firstPictureMs = Math.round(await page.evaluate(() => krellixStats.firstFrame));
  const before = await page.evaluate(() => ({
    audio: krellixStats.audio, note: !document.getElementById('sound').hidden}));
  check(before.note && before.audio !== 'running',
        `before any key the sound waits and the page says so (${before.audio})`);

  await tab.skipIntro();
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

  await play(tab, {down: (k) => page.keyboard.down(k), up: (k) => page.keyboard.up(k)}, report);
  await tab.tap('Escape');
  await tab.waitFor('"GAME OVER"', (s) => s.gameOver);
  await tab.waitFor('the name entry', (s) => s.nameEntry, 30);
  step('a name typed lands in the table');
  // The keys of the main block, as a player types them ("-" alone would be the keypad's).
  for (const key of ['KeyA', 'KeyB', 'Minus', 'KeyC']) await tab.tap(key, 80);
  await page.keyboard.down('Shift');
  await tab.tap('Digit1', 80);
  await page.keyboard.up('Shift');
  await sleep(300);
  await tab.tap('Enter');
  await tab.waitFor('the title after the name entry', (s) => s.lastScoreLine && s.title);
  await tab.tap('Escape');
  report.quitAtMs = Math.round(await page.evaluate(() => performance.now()));
  await tab.ended();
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
  const scores = await checkStoredName(tab, 'AB-C');
  const config = await tab.stored('config');
  check(JSON.stringify(config) === JSON.stringify([0, 0, 0, 1, 0, 0, 0, 0]),
        `the stored "config" is the eight bytes of music on, joypad off (${config})`);

  step('after a reload the table is still there');
  await page.reload();
  await tab.firstPicture();
  await tab.skipIntro();
  await tab.tap('Escape');
  await tab.ended();
  check(text(await tab.stored('scores')) === scores,
        'the reloaded game read the table and wrote it back the same');
  check(tab.problems.length === 0,
        `no page or console error${tab.problems.length ? ': ' + tab.problems.join('; ') : ''}`);
} catch (e) {
  check(false, `${e.message}${tab.problems.length ? ' (' + tab.problems.join('; ') + ')' : ''}`);
  if (tab.page) await tab.page.screenshot({path: 'scenario-failure.png'}).catch(() => {});
} finally {
  await browser.close();
}
finish('keyboard', report, process.argv[3]);
