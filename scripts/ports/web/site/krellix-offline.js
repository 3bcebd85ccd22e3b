// The page's service worker: keeps a copy of the whole release (the list the build made,
// krellix-release.js) so that the game starts and plays with no network once it has been
// played once. Each release is kept under its own name; a new one is fetched beside the old
// one while the old one plays, and takes over at the next visit. Anything else goes to the
// network as it would without this.
'use strict';
importScripts('krellix-release.js');
const release = self.krellixRelease;
const kept = `krellix-${release.name}`;
const files = ['./', ...Object.keys(release.files), 'krellix-release.js'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kept).then((cache) => cache.addAll(files)));
});

// Older releases' copies go once this one is in charge.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('krellix-') && n !== kept)
          .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kept).then(async (cache) => {
    const found = await cache.match(request, {ignoreSearch: true}) ||
                  (request.mode === 'navigate' ? await cache.match('./') : undefined);
    return found || fetch(request);
  }));
});
