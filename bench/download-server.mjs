// Loopback server for the download and resolution benchmarks.
// usage: node download-server.mjs <port-file> <folder> [delay-ms] [cuts]
// Serves <folder>/<name> at /<name> (with "Range: bytes=N-" answered by a 206)
// and the package record <folder>/<ns>-<name>.json at
// /api/experimental/package/<ns>/<name>/, each after delay-ms. cuts is a list
// of shares such as "0.3,0.6,0.9": the n-th answer of a file breaks the
// connection once the body has reached the n-th share. /stats answers the
// requests served, the connections they came over and the body bytes sent;
// /reset starts those counts and the cuts afresh.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const [portFile, folder, delay = '0', cutList = ''] = process.argv.slice(2);
const cuts = cutList ? cutList.split(',').map(Number) : [];
let requests = 0;
let connections = 0;
let sent = 0;
let answered = new Map(); // file -> answers so far
let sockets = new WeakSet();

function serveFile(req, res, file, size) {
  const n = answered.get(file) ?? 0;
  answered.set(file, n + 1);
  const range = /^bytes=(\d+)-$/.exec(req.headers.range ?? '');
  const start = range ? Math.min(Number(range[1]), size) : 0;
  const stop = n < cuts.length ? Math.floor(size * cuts[n]) : size;
  if (range) res.writeHead(206, { 'Content-Length': size - start, 'Content-Range': `bytes ${start}-${size - 1}/${size}` });
  else res.writeHead(200, { 'Content-Length': size });
  if (start >= stop) {
    res.socket.destroy();
    return;
  }
  const body = fs.createReadStream(file, { start, end: stop - 1, highWaterMark: 1 << 20 });
  body.on('data', (chunk) => (sent += chunk.length));
  // A cut answer closes the connection once its bytes are out, short of its length.
  body.pipe(res, { end: stop === size });
  if (stop < size) body.on('end', () => res.socket.end());
}

const server = http.createServer((req, res) => {
  if (req.url === '/stats') {
    res.end(JSON.stringify({ requests, connections, sent }));
    return;
  }
  if (req.url === '/reset') {
    requests = connections = sent = 0;
    answered = new Map();
    sockets = new WeakSet();
    res.end();
    return;
  }
  requests++;
  if (!sockets.has(req.socket)) {
    sockets.add(req.socket);
    connections++;
  }
  const record = req.url.match(/^\/api\/experimental\/package\/([^/]+)\/([^/]+)\/$/);
  const file = path.join(folder, record ? `${record[1]}-${record[2]}.json` : path.basename(req.url));
  setTimeout(() => {
    fs.stat(file, (err, st) => {
      if (err) {
        res.statusCode = 404;
        res.end();
        return;
      }
      serveFile(req, res, file, st.size);
    });
  }, Number(delay));
});
server.listen(0, '127.0.0.1', () => fs.writeFileSync(portFile, String(server.address().port)));
