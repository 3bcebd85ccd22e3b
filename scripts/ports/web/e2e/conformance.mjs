// The conformance cases (tests/conformance/cases.txt) in headless chromium: every case whose
// column for the browser says "yes" is checked here, each in a browser of its own (a fresh
// profile: no stored files); a case that says "no" is named with its reason.
// node conformance.mjs <address>; exits non-zero when a case fails, or when the table and
// this list disagree.
import {readFileSync} from 'node:fs';
import {Tab, launch, sleep, text} from './player.mjs';

const address = process.argv[2];
const table = readFileSync(new URL('../../../../tests/conformance/cases.txt', import.meta.url),
                           'utf8');
const cases = table.split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#'))
                  .map((l) => l.split(' | ').map((c) => c.trim()))
                  .map(([name, runner, linux, windows, web, expected]) => ({name, web, expected}));

// The window loses the keyboard and gets it back, as the page sees it (a headless browser has
// no other window to give it to).
const awayAndBack = (page) => page.evaluate(() => {
  window.dispatchEvent(new FocusEvent('blur'));
  window.dispatchEvent(new FocusEvent('focus'));
});

const checks = {
  // Held through the return, the key's auto-repeat goes on: puppeteer sends a key that is
  // down already as a repeat.
  held_key_across_focus: async (tab, address) => {
    const page = await tab.open(address);
    const p = tab;
    await p.skipIntro();
    await p.tap('Space');
    await p.waitFor('the playfield', (s) => s.playfield);
    for (let attempt = 0; attempt < 8; attempt++) {
      const from = (await p.waitFor('the cannon on screen', (s) => s.cannonX > 0)).cannonX;
      const key = from < 512 ? 'ArrowRight' : 'ArrowLeft';
      const direction = from < 512 ? 1 : -1;
      await page.keyboard.down(key);
      await awayAndBack(page);
      // The game has taken in the change of focus: the cannon stands still.
      let back = -1;
      for (let seen = -2, i = 0; i < 40 && back !== seen; i++) {
        seen = back;
        back = (await p.screen()).cannonX;
      }
      let last = back, lost = back <= 0;
      for (let i = 0; i < 20; i++) {
        await page.keyboard.down(key);  // the auto-repeat
        await sleep(30);
        const s = await p.screen();
        if (s.cannonX > 0) last = s.cannonX;
        else lost = true;
      }
      await page.keyboard.up(key);
      if (lost) continue;  // lost to a bomb: the try proves nothing
      if (Math.abs(last - back) >= 8)
        return `${key} held through the return moved the cannon from ${back} to ${last}`;
      await page.keyboard.down(key);
      let to = last;
      const end = Date.now() + 3000;
      while (Date.now() < end && (to - last) * direction < 40) {
        await sleep(50);
        const s = await p.screen();
        if (s.cannonX > 0) to = s.cannonX;
      }
      await page.keyboard.up(key);
      return (to - last) * direction >= 40 ? null :
          `${key} released and pressed again left the cannon at ${last} (${to})`;
    }
    return 'no try came through: the cannon was lost every time';
  },

  // M, then at once a reload, and a crash of the tab: each finds the change next time.
  change_kept_at_once: async (tab, address) => {
    const p = tab;
    const pressM = async () => {
      const asked = await tab.page.evaluate(() => krellixStats.savesAsked);
      await p.tap('KeyM');
      await tab.page.waitForFunction((n) => krellixStats.savesAsked > n, {timeout: 30000},
                                     asked);
    };
    await tab.open(address);
    await p.firstPicture();
    await p.skipIntro();
    await pressM();
    await tab.page.reload();  // at once: nothing waits for the store
    await p.firstPicture();
    const afterReload = await p.stored('config');
    if (JSON.stringify(afterReload) !== JSON.stringify([0, 0, 0, 0, 0, 0, 0, 0]))
      return `after M and a reload, "config" holds ${afterReload}`;
    await p.skipIntro();
    await pressM();
    const session = await tab.page.createCDPSession();
    session.send('Page.crash').catch(() => {});
    await sleep(500);
    await tab.open(address);
    await p.firstPicture();
    const afterCrash = await p.stored('config');
    if (JSON.stringify(afterCrash) !== JSON.stringify([0, 0, 0, 1, 0, 0, 0, 0]))
      return `after M again and a crash of the tab, "config" holds ${afterCrash}`;
    return null;
  },

  saved_bytes_exact: async (tab, address) => {
    const p = tab;
    const page = await tab.open(address);
    await p.firstPicture();
    await p.skipIntro();
    const asked = await page.evaluate(() => krellixStats.savesAsked);
    await p.tap('KeyM');
    await page.waitForFunction((n) => krellixStats.savesDone > n, {timeout: 30000}, asked + 1);
    const config = await p.stored('config');
    let scores = '';
    for (let i = 0; i < 10; i++) scores += `${1000000 - 100000 * i}\r\nZELMARK\r\n`;
    const storedScores = text(await p.stored('scores'));
    if (JSON.stringify(config) !== JSON.stringify([0, 0, 0, 0, 0, 0, 0, 0]))
      return `"config" holds ${config}`;
    return storedScores === scores ? null : `"scores" holds ${JSON.stringify(storedScores)}`;
  },
};

let failed = 0;
for (const c of cases) {
  if (c.web !== 'yes') {
    if (!c.web || !c.web.startsWith('no: ')) {
      console.log(`FAIL ${c.name}: "${c.web}" is neither yes nor a no with its reason`);
      failed++;
    } else {
      console.log(`SKIP ${c.name}: ${c.web}`);
    }
    continue;
  }
  if (!checks[c.name]) {
    console.log(`FAIL ${c.name}: the browser has no check for it`);
    failed++;
    continue;
  }
  const browser = await launch();
  const tab = new Tab(browser);
  let wrong;
  try {
    wrong = await checks[c.name](tab, address);
  } catch (e) {
    wrong = e.message;
  } finally {
    await browser.close();
  }
  if (!wrong && tab.problems.length) wrong = tab.problems.join('; ');
  console.log(wrong ? `FAIL ${c.name}: ${wrong} (${c.expected})` : `PASS ${c.name}`);
  if (wrong) failed++;
}
for (const name of Object.keys(checks)) {
  if (!cases.some((c) => c.name === name && c.web === 'yes')) {
    console.log(`FAIL ${name}: checked here, but not a case of the browser in the table`);
    failed++;
  }
}
console.log(`web conformance: ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
