// A small static file server for the browser build: serves one folder on the loopback address.
//   node serve.mjs DIR [--port N]       (also imported by the browser tests)
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};

// Resolves to the server once it listens; port 0 picks a free one. `server.root` may be changed
// later (a new build put in place). `lastModifiedOnly`: the validator that many static servers
// send alone, no Cache-Control, which lets a browser reuse what it has by its own rule of thumb.
export function serve(root, port = 8080, host = '127.0.0.1', { lastModifiedOnly = false } = {}) {
  const server = http.createServer((req, res) => {
    const base = server.root;
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end('bad address');
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(base, '.' + rel);
    // Nothing outside the served folder, whatever the address says.
    if (file !== base && !file.startsWith(base + path.sep)) {
      res.writeHead(403).end('outside the served folder');
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      const since = req.headers['if-modified-since'];
      const modified = new Date(Math.floor(st.mtimeMs / 1000) * 1000);
      if (lastModifiedOnly && since && new Date(since) >= modified) {
        res.writeHead(304).end();
        return;
      }
      res.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Content-Length': st.size,
        ...(lastModifiedOnly ? { 'Last-Modified': modified.toUTCString() } : { 'Cache-Control': 'no-cache' }),
      });
      if (req.method === 'HEAD') return res.end();
      fs.createReadStream(file).pipe(res);
    });
  });
  server.root = path.resolve(root);
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const dir = args.find((a, i) => !a.startsWith('--') && args[i - 1] !== '--port') || '.';
  const pi = args.indexOf('--port');
  const port = pi >= 0 ? Number(args[pi + 1]) : 8080;
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve: --port wants a number from 0 to 65535, got '${args[pi + 1]}'`);
    process.exit(2);
  }
  const served = (s) => console.log(`serving ${path.resolve(dir)} on http://127.0.0.1:${s.address().port}/`);
  const failed = (e) => {
    console.error(`serve: ${e.message}`);
    process.exit(1);
  };
  serve(dir, port).then(served, (e) => {
    // The usual port taken by another program: any free one does, unless a port was asked for.
    if (e.code !== 'EADDRINUSE' || pi >= 0) return failed(e);
    console.log(`serve: port ${port} is in use, taking a free one`);
    return serve(dir, 0).then(served, failed);
  });
}
