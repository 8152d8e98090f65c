// A static file server for the browser tests: the web build's folder over HTTP on the loopback
// interface (a module script and WebAssembly load only from a server, not from file: pages).
// Only files inside the folder are served, with the types a browser needs for them; anything
// else is 404. Requests are counted by path, so a test can say what a page fetched.
//
//   const server = await serve('build/web');
//   await page.navigate(`${server.url}/playground.html`);
//   server.fetched('/fonts/LiberationSans-Regular.ttf');  // 1
//   await server.close();
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.json': 'application/json', '.wasm': 'application/wasm', '.png': 'image/png',
  '.ttf': 'font/ttf', '.ts': 'text/plain; charset=utf-8', '.play': 'text/plain; charset=utf-8',
};

export async function serve(folder, { extra = {} } = {}) {
  const root = fs.realpathSync(folder);
  const counts = new Map();
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const name = decodeURIComponent(url.pathname);
    counts.set(name, (counts.get(name) ?? 0) + 1);
    if (name in extra) {
      const { type, body } = extra[name];
      response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
      response.end(body);
      return;
    }
    let file;
    try {
      file = fs.realpathSync(path.join(root, name));
    } catch {
      file = null;
    }
    if (!file || (file !== root && !file.startsWith(root + path.sep)) || !fs.statSync(file).isFile()) {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found');
      return;
    }
    response.writeHead(200, {
      'Content-Type': types[path.extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-store',
    });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    fetched: (name) => counts.get(name) ?? 0,
    requests: () => new Map(counts),
    close: () => new Promise((resolve) => {
      server.closeAllConnections?.();
      server.close(resolve);
    }),
  };
}
