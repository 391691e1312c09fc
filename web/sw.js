// The site's service worker: keeps the pages and the programs in a cache of
// their own, so that a second visit, and a reload, work without the network.
// The build writes the list of the site's files and a version made from
// their contents into this file (web/service_worker.cmake): a new build is a
// new worker, whose cache is filled anew, so that a page never meets a
// program of another build.
//
// Installed, it keeps the pages, their style and scripts; the programs'
// files are of the build the visitor's browser runs, which the page names
// (a message {build: "jspi"} or {build: "asyncify"}) once its program has
// shown its first frame. Every file of the site is then answered from the
// cache, and one not there yet from the network, kept for next time; any
// other request (a linked pack) is the network's.
'use strict';

var kVersion = '@ZELK_SITE_VERSION@';
var kFiles = [@ZELK_SITE_FILES@];
var kCache = 'zelk-' + kVersion;

// The build a file belongs to: "asyncify", "jspi", or null for the pages,
// their style and scripts, which every visitor loads.
function buildOf(file) {
  if (/-asyncify\.(js|wasm)$/.test(file)) return 'asyncify';
  if (/\.(js|wasm)$/.test(file) && /^(zelkview|zelkgen2|page_keys)\./.test(file)) return 'jspi';
  return null;
}

// The site's file a request asks for (the scope's folder is the site's),
// or null for anything else.
function siteFile(request) {
  if (request.method !== 'GET') return null;
  var url = new URL(request.url);
  var scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || url.pathname.indexOf(scope.pathname) !== 0) return null;
  var file = url.pathname.slice(scope.pathname.length) || 'index.html';
  return kFiles.indexOf(file) >= 0 ? file : null;
}

function keep(files) {
  return caches.open(kCache).then(function (cache) {
    return cache.addAll(files.map(function (file) { return new Request(file, {cache: 'no-cache'}); }));
  });
}

self.addEventListener('install', function (e) {
  e.waitUntil(keep(kFiles.filter(function (file) { return buildOf(file) === null; })).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) { return name.indexOf('zelk-') === 0 && name !== kCache; })
                         .map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page names its build; the answer (on the port given) says when its
// files are kept.
self.addEventListener('message', function (e) {
  var build = e.data && e.data.build;
  if (build !== 'jspi' && build !== 'asyncify') return;
  var done = keep(kFiles.filter(function (file) { return buildOf(file) === build; })).then(function () {
    if (e.ports[0]) e.ports[0].postMessage({kept: kVersion});
  }, function (error) {
    if (e.ports[0]) e.ports[0].postMessage({failed: String(error)});
  });
  e.waitUntil(done);
});

self.addEventListener('fetch', function (e) {
  var file = siteFile(e.request);
  if (file === null) return;
  e.respondWith(caches.open(kCache).then(function (cache) {
    return cache.match(file).then(function (kept) {
      if (kept) return kept;
      return fetch(e.request).then(function (answer) {
        if (answer.ok) cache.put(file, answer.clone());
        return answer;
      });
    });
  }));
});
