// The page's worker, for a site that serves the page as an app (docs/web.md): it keeps the page, its manifest and its
// icon as they last came whole from the site, and serves the kept copy only when the site gives no whole one (no
// network, an error, a page cut off), so that a new release replaces the kept page on the first visit online.
'use strict';
const cacheName = 'plovantricGlut';
const scope = new URL(self.registration.scope);

// The address a request's file is kept under, or null for a request that is not the app's: the page under its
// folder's address also when opened as index.html (with any query left off), the others as they are.
function keptAs(url) {
  const address = new URL(url);
  if (address.origin !== scope.origin || !address.pathname.startsWith(scope.pathname)) {
    return null;
  }
  const name = address.pathname.slice(scope.pathname.length);
  if (name === '' || name === 'index.html') {
    return scope.href;
  }
  return ['manifest.webmanifest', 'plovantricGlut.svg'].includes(name) ? address.origin + address.pathname : null;
}

// The response as a new one that holds its whole body, or null when it is not a whole answer: not a 200, a body that
// the network cut off, or a page that does not end as the page does (a file cut off on the site).
async function whole(response, isPage) {
  if (response.status !== 200) {
    return null;
  }
  try {
    const body = await response.arrayBuffer();
    if (isPage && !/<\/html>\s*$/.test(new TextDecoder().decode(body.slice(-16)))) {
      return null;
    }
    return new Response(body, { status: 200, statusText: response.statusText, headers: response.headers });
  } catch {
    return null;
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // The page that registered the worker came a moment ago: it is taken from the browser's own cache, so that a
    // first visit fetches it once.
    const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
    const opened = windows.map((client) => client.url).find((url) => keptAs(url) === scope.href) || scope.href;
    const page = await whole(await fetch(opened, { cache: 'force-cache' }), true);
    if (page) {
      await (await caches.open(cacheName)).put(scope.href, page);
    }
    await self.skipWaiting();
  })());
});

// The page that registered the worker is served by it from now on, its manifest and icon too.
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

async function fromSiteOrKept(request, key) {
  const cache = await caches.open(cacheName);
  let response;
  try {
    response = await fetch(request);
  } catch {
    return (await cache.match(key)) || Response.error();
  }
  const fresh = await whole(response.clone(), key === scope.href);
  if (fresh) {
    await cache.put(key, fresh.clone());
    return fresh;
  }
  return (await cache.match(key)) || response;
}

self.addEventListener('fetch', (event) => {
  const key = keptAs(event.request.url);
  if (event.request.method === 'GET' && key !== null) {
    event.respondWith(fromSiteOrKept(event.request, key));
  }
});
