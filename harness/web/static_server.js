// A static file server on 127.0.0.1 at a free port, serving one folder, counting the bytes it sends, raw and as gzip
// would compress them, noting the requests it gets and those it fails; it can be stopped before it is closed, as a
// site that is gone, and made to answer in a broken way.
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  // The app's (docs/web.md): Chromium takes an icon or a manifest sent as anything else for none.
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
};

// The HTML page with a script put first in its head, or at its start when it has none.
function withHeadScript(html, script) {
  const tag = `<script>${script}</script>`;
  const head = /<head[^>]*>/i.exec(html);
  return head ? html.slice(0, head.index + head[0].length) + tag + html.slice(head.index + head[0].length) : tag + html;
}

// The site's headers for an HTML file that carries the head script: a Content-Security-Policy that allows inline
// scripts by their hashes (script-src 'sha256-...') allows the head script's too, so that it runs where the page's
// own scripts do; any other policy is sent as it is.
function headersWithHeadScript(headers, script) {
  const policy = headers['Content-Security-Policy'];
  if (policy === undefined) {
    return headers;
  }
  const hash = `'sha256-${crypto.createHash('sha256').update(script).digest('base64')}'`;
  return {
    ...headers,
    'Content-Security-Policy': policy.replace(/(^|;)(\s*script-src\s[^;]*'sha256-[^;]*)/, `$1$2 ${hash}`),
  };
}

function isFolder(file) {
  try {
    return fs.statSync(file).isDirectory();
  } catch {
    return false; // none there, or a file on the way to it
  }
}

// Resolves to { url, bytesSent(), gzipBytes(), requests(), failedRequests(), setHeadScript(script), setFault(fault),
// stop(), close() } once the server listens. The bytes are those of the folder's files only, not of a head
// script. headers are sent with every file besides the server's own (a site's Content-Security-Policy, say, which
// then allows the head script too in an HTML file), or only with those whose path starts with headersBelow.
function serveFolder(folder, { headers = {}, headersBelow = '' } = {}) {
  const root = path.resolve(folder);
  let bytesSent = 0;
  let gzipBytes = 0;
  let headScript = null;
  let fault = null;
  const requests = []; // "METHOD path", as asked
  const failures = []; // "URL: HTTP status"
  const fail = (request, response, status, words) => {
    failures.push(`${request.url}: HTTP ${status}`);
    response.writeHead(status, { 'Content-Type': 'text/plain' });
    response.end(`${words}\n`);
  };
  const server = http.createServer((request, response) => {
    requests.push(`${request.method} ${request.url}`);
    if (fault === 'error') {
      fail(request, response, 500, 'the site is broken');
      return;
    }
    let pathname = '\0';
    try {
      pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {} // left a NUL, refused below
    // No file's name holds a NUL, which the file system's calls refuse by throwing.
    if (pathname.includes('\0')) {
      fail(request, response, 400, 'bad request: the path is not percent-encoded UTF-8 without NUL');
      return;
    }
    const file = path.resolve(root, '.' + (pathname.endsWith('/') ? pathname + 'index.html' : pathname));
    // Nothing outside the folder, whatever the request's path says.
    const inside = file.startsWith(root + path.sep);
    if (inside && !pathname.endsWith('/') && isFolder(file)) {
      // A folder's page is at its address with a slash, where its relative addresses lead into it.
      response.writeHead(301, { Location: `${request.url.replace(/\?.*/, '')}/` });
      response.end();
      return;
    }
    fs.readFile(inside ? file : root, (error, body) => {
      if (error || !['GET', 'HEAD'].includes(request.method)) {
        fail(request, response, 404, 'not found');
        return;
      }
      const html = path.extname(file) === '.html';
      const sent = headScript !== null && html ? Buffer.from(withHeadScript(body.toString('utf8'), headScript)) : body;
      response.writeHead(200, {
        'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': sent.length,
        // Fetched again on every load, but, unlike no-store, kept in the
        // browsers' back/forward cache, as a site's page is.
        'Cache-Control': 'no-cache',
        ...(!pathname.startsWith(`/${headersBelow}`) ? {}
          : headScript !== null && html ? headersWithHeadScript(headers, headScript) : headers),
      });
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      bytesSent += body.length;
      gzipBytes += zlib.gzipSync(body, { level: 9 }).length;
      if (fault === 'cut' && html) {
        // As a connection lost half way: the headers promise the whole page.
        response.write(sent.subarray(0, sent.length >> 1), () => response.destroy());
        return;
      }
      response.end(sent);
    });
  });
  // Browsers keep idle connections open, which would hold close() up.
  const stop = () => new Promise((done) => {
    server.close(done);
    server.closeAllConnections();
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.off('error', reject);
      resolve({
        url: `http://127.0.0.1:${port}/`,
        bytesSent: () => bytesSent,
        gzipBytes: () => gzipBytes,
        requests: () => [...requests],
        failedRequests: () => [...failures],
        // Puts a script before the page's own in every HTML file served from now on.
        setHeadScript: (script) => { headScript = script; },
        // From now on: null, answers as the folder has them; 'error', HTTP 500 to every request; 'cut', an HTML file's
        // connection closed half way through it.
        setFault: (wanted) => { fault = wanted; },
        // Stops listening and drops every connection, as a site that is gone.
        stop,
        close: stop,
      });
    });
  });
}

module.exports = { serveFolder, withHeadScript };
