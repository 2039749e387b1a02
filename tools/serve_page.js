// Serves the web page on 127.0.0.1 at a free port, prints its address, and goes on until interrupted.
'use strict';
const { serveFolder } = require('../harness/web/static_server');

const folder = process.argv[2];
if (!folder) {
  console.error('usage: serve_page.js PAGE_FOLDER');
  process.exit(2);
}
serveFolder(folder).then((server) => {
  console.log(server.url);
  const stop = () => server.close().then(() => process.exit(0));
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
}, (error) => {
  console.error(error.message);
  process.exit(1);
});
