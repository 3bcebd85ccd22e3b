// The page around the game in headless chromium: a first visit at 5 Mbit/s, its progress
// shown from the first bytes and the time to the first picture measured (a figure, not a
// check); full screen by its button, and Escape on the title there, which ends the game,
// leaves full screen and shows the note with a way to play again; the page installable, and
// after one visit started and played again with the network off.
// node page.mjs <address> [report.json]; exits non-zero on a failure.
import {Tab, check, finish, launch, sleep, step} from './player.mjs';

const address = process.argv[2];
const report = {};
const browser = await launch();
const tab = new Tab(browser);

// The first visit over a line of 5 Mbit/s, nothing cached.
const firstVisit = async () => {
  step('a first visit at 5 Mbit/s');
  const context = await browser.createBrowserContext();
  const visit = new Tab(context);
  try {
    const page = await visit.open(address, undefined, async (p) => {
      const cdp = await p.createCDPSession();
      await cdp.send('Network.enable');
      await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
      await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: 20, downloadThroughput: 5e6 / 8, uploadThroughput: 1e6 / 8});
    });
    const early = await page.evaluate(() => {
      const bar = document.getElementById('loading');
      return !bar.hidden && bar.getBoundingClientRect().width > 0;
    });
    check(early, 'the progress bar is there from the start');
    await page.waitForFunction(() => window.krellixStats && krellixStats.firstFrame !== null,
                               {timeout: 120000});
    const seen = await page.evaluate(() => ({
      first: krellixStats.firstFrame, steps: krellixStats.loading,
      gone: document.getElementById('loading').hidden,
      wasm: performance.getEntriesByType('resource').filter((e) => e.name.endsWith('.wasm'))
                .map((e) => e.transferSize)[0],
    }));
    const between = seen.steps.filter(([, f]) => f > 0 && f < 1);
    check(between.length >= 10 && seen.steps[0][0] < seen.first / 4,
          `the bar moves as the bytes come (${between.length} steps between empty and full, ` +
              `the first at ${Math.round(seen.steps[0][0])} ms)`);
    check(seen.gone, 'the bar goes with the first picture');
    report.firstVisit5MbitMs = Math.round(seen.first);
    report.firstVisitBytes = seen.wasm ?? null;
    step(`first picture at 5 Mbit/s: ${report.firstVisit5MbitMs} ms (target 1500 ms), ` +
         `the program ${report.firstVisitBytes} bytes on the line`);
  } finally {
    await context.close();
  }
};

// One visit, then the same page again with chromium's network off. In the browser's own
// profile: chromium installs nothing from a private one.
const offline = async () => {
  step('installable, and a second visit with the network off');
  const visit = new Tab(browser);
  try {
    const page = await visit.open(address);
    await visit.firstPicture();
    await page.waitForFunction(async () => navigator.serviceWorker.controller !== null &&
                                   (await caches.match('krellix.wasm')) !== undefined,
                               {timeout: 120000, polling: 500});
    const cdp = await page.createCDPSession();
    const manifest = await cdp.send('Page.getAppManifest');
    check(manifest.errors.length === 0 && manifest.url.endsWith('krellix.webmanifest'),
          `the page has its web app manifest (${JSON.stringify(manifest.errors)})`);
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    check(installabilityErrors.length === 0,
          `chromium counts the page installable (${JSON.stringify(installabilityErrors)})`);

    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: true, latency: 0, downloadThroughput: 0, uploadThroughput: 0});
    const fromNetwork = [];
    page.on('response', (r) => {
      if (!r.fromServiceWorker()) fromNetwork.push(r.url());
    });
    page.on('requestfailed', (r) => fromNetwork.push(`${r.url()} failed`));
    await page.reload();
    check(await page.evaluate(() => !navigator.onLine), 'the browser is offline');
    await visit.firstPicture();
    await visit.skipIntro();
    await visit.tap('Space');
    await visit.waitFor('the playfield, offline', (s) => s.playfield);
    check(fromNetwork.length === 0,
          `with the network off the page starts and plays from its own copy (${fromNetwork})`);
    await visit.tap('Escape');
    check(visit.problems.length === 0,
          `no page or console error${visit.problems.length ? ': ' + visit.problems.join('; ') : ''}`);
  } finally {
    if (visit.page) await visit.page.close();
  }
};

try {
  await firstVisit();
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
  await tab.page.close();
  await offline();
} catch (e) {
  check(false, `${e.message}${tab.problems.length ? ' (' + tab.problems.join('; ') + ')' : ''}`);
  if (tab.page) await tab.page.screenshot({path: 'page-failure.png'}).catch(() => {});
} finally {
  await browser.close();
}
finish('page', report, process.argv[3]);
