// Serves a built web folder on 127.0.0.1 (only there: it is for the player on this machine
// and for the tests). Files are sent gzip-compressed when the browser takes it, as a web
// host would, so what the page downloads here is what a phone downloads.
//   node web/serve.mjs [FOLDER] [PORT]      (defaults: build-web, 8080; 0 picks a free port)
import {createServer} from 'node:http';
import {readFile, stat} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {gzipSync} from 'node:zlib';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
};

export function serve(folder, port = 0) {
  const root = resolve(folder);
  const cache = new Map();  // path -> {mtime, raw, gz}
  const server = createServer(async (req, res) => {
    try {
      const url = new URL(req.url, 'http://127.0.0.1');
      let path = decodeURIComponent(url.pathname);
      if (path.endsWith('/')) path += 'index.html';
      const file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) throw Object.assign(new Error(), {code: 'ENOENT'});
      const st = await stat(file);
      let entry = cache.get(file);
      if (!entry || entry.mtime !== st.mtimeMs) {
        const raw = await readFile(file);
        entry = {mtime: st.mtimeMs, raw, gz: gzipSync(raw, {level: 9})};
        cache.set(file, entry);
      }
      const gzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const body = gzip ? entry.gz : entry.raw;
      const headers = {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Content-Length': body.length,
        'Cache-Control': 'no-cache',
      };
      if (gzip) headers['Content-Encoding'] = 'gzip';
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    } catch (err) {
      res.writeHead(err.code === 'ENOENT' || err.code === 'EISDIR' ? 404 : 500);
      res.end();
    }
  });
  return new Promise((ok) => server.listen(port, '127.0.0.1', () => ok(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = process.argv[2] || 'build-web';
  const port = Number(process.argv[3] || 8080);
  const server = await serve(folder, port);
  console.log(`Plinkoro: http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
