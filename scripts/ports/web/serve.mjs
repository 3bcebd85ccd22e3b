// Serves a folder of static files on 127.0.0.1 only, and prints the address. For the browser
// release: node serve.mjs [folder] [port] (port 0: any free one). Text and the program go out
// compressed to a browser that takes it, as a web host sends them.
import {createServer} from 'node:http';
import {readFile, stat} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {gzipSync} from 'node:zlib';

const root = resolve(process.argv[2] || '.');
const port = Number(process.argv[3] ?? 8080);
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};
const compressible = new Set(['.html', '.js', '.wasm', '.json', '.webmanifest']);
const compressed = new Map();  // file -> {mtimeMs, body}
const gzipped = (file, mtimeMs, body) => {
  const known = compressed.get(file);
  if (known && known.mtimeMs === mtimeMs) return known.body;
  const made = gzipSync(body);
  compressed.set(file, {mtimeMs, body: made});
  return made;
};

const server = createServer(async (request, response) => {
  try {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    let file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) throw new Error('outside');
    if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
    const {mtime, mtimeMs} = await stat(file);
    const headers = {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache', 'Vary': 'Accept-Encoding', 'Last-Modified': mtime.toUTCString(),
    };
    // What the browser already has is not sent again.
    const since = Date.parse(request.headers['if-modified-since'] || '');
    if (since >= Math.floor(mtimeMs / 1000) * 1000) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    let body = await readFile(file);
    if (compressible.has(extname(file)) &&
        /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
      body = gzipped(file, mtimeMs, body);
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
  } catch {
    response.writeHead(404, {'Content-Type': 'text/plain'});
    response.end('not found\n');
  }
});
server.listen(port, '127.0.0.1', () => {
  console.log(`Krellix is served at http://127.0.0.1:${server.address().port}/`);
});
