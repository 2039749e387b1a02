// A static file server on 127.0.0.1 at a free port, serving one folder and counting the bytes it sends, raw and as gzip
// would compress them.
'use strict';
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
};

// Resolves to { url, bytesSent(), gzipBytes(), close() } once the server listens.
function serveFolder(folder) {
  const root = path.resolve(folder);
  let bytesSent = 0;
  let gzipBytes = 0;
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.resolve(root, '.' + (pathname.endsWith('/') ? pathname + 'index.html' : pathname));
    // Nothing outside the folder, whatever the request's path says.
    const inside = file.startsWith(root + path.sep);
    fs.readFile(inside ? file : root, (error, body) => {
      if (error || request.method !== 'GET') {
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found\n');
        return;
      }
      response.writeHead(200, {
        'Content-Type': contentTypes[path.extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-store',
      });
      bytesSent += body.length;
      gzipBytes += zlib.gzipSync(body, { level: 9 }).length;
      response.end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({
        url: `http://127.0.0.1:${server.address().port}/`,
        bytesSent: () => bytesSent,
        gzipBytes: () => gzipBytes,
        // Browsers keep idle connections open, which would hold close() up.
        close: () =>
          new Promise((done) => {
            server.close(done);
            server.closeAllConnections();
          }),
      });
    });
  });
}

module.exports = { serveFolder };
