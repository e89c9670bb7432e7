// Loopback server for the download and resolution benchmarks.
// usage: node download-server.mjs <port-file> <folder> [delay-ms]
// Serves <folder>/<name> at /<name> and the package record <folder>/<ns>-<name>.json
// at /api/experimental/package/<ns>/<name>/, each after delay-ms; /stats
// answers the number of other requests served.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const [portFile, folder, delay = '0'] = process.argv.slice(2);
let requests = 0;

const server = http.createServer((req, res) => {
  if (req.url === '/stats') {
    res.end(JSON.stringify({ requests }));
    return;
  }
  requests++;
  const record = req.url.match(/^\/api\/experimental\/package\/([^/]+)\/([^/]+)\/$/);
  const file = path.join(folder, record ? `${record[1]}-${record[2]}.json` : path.basename(req.url));
  setTimeout(() => {
    fs.stat(file, (err, st) => {
      if (err) {
        res.statusCode = 404;
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Length': st.size });
      fs.createReadStream(file, { highWaterMark: 1 << 20 }).pipe(res);
    });
  }, Number(delay));
});
server.listen(0, '127.0.0.1', () => fs.writeFileSync(portFile, String(server.address().port)));
