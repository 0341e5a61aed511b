// Plays a movie in the player the movie checker installs (Ruffle in headless Chromium) and prints
// every line the player logs about sounds; exits 1 when one says a sound could not be started or
// decoded. Run from the checker's folder (its node_modules): node playsounds.mjs MOVIE.swf [MS]
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';

// The player's packages are the checker's, found from the folder this runs in.
const { chromium } = createRequire(path.join(process.cwd(), 'index.js'))('playwright-core');

const movie = path.resolve(process.argv[2]);
const wait = +(process.argv[3] || 2000);
const ruffle = path.resolve('node_modules/@ruffle-rs/ruffle');
const page = `<!doctype html><html><body><div id="c" style="width:320px;height:240px"></div>
<script src="/ruffle/ruffle.js"></script><script>
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = {autoplay: "on", unmuteOverlay: "hidden", splashScreen: false, logLevel: "warn"};
window.addEventListener('load', () => {
  const p = window.RufflePlayer.newest().createPlayer();
  document.getElementById('c').appendChild(p);
  p.load({url: '/movie.swf'}).then(() => { window.__loaded = true; }).catch(e => { window.__err = String(e); });
});
</script></body></html>`;
const server = http.createServer((req, res) => {
  if (req.url === '/') { res.setHeader('content-type', 'text/html'); return res.end(page); }
  if (req.url === '/movie.swf') return res.end(fs.readFileSync(movie));
  if (req.url.startsWith('/ruffle/')) {
    const file = path.join(ruffle, req.url.slice(8).split('?')[0]);
    if (fs.existsSync(file)) {
      if (file.endsWith('.wasm')) res.setHeader('content-type', 'application/wasm');
      if (file.endsWith('.js')) res.setHeader('content-type', 'text/javascript');
      return res.end(fs.readFileSync(file));
    }
  }
  res.statusCode = 404;
  res.end();
}).listen(0, '127.0.0.1');
await new Promise(r => server.once('listening', r));
// Every wait below is a guard against a player that never answers, long enough for a busy
// machine: how soon it answers is never judged here.
const guard = 120000;
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', timeout: guard,
  args: ['--no-sandbox', '--disable-gpu', '--autoplay-policy=no-user-gesture-required'] });
let failed = false;
try {
  const pg = await browser.newPage();
  pg.setDefaultTimeout(guard);
  pg.on('console', m => {
    const text = m.text();
    if (!/sound|mp3|audio/i.test(text) || /AudioContext was not allowed/.test(text)) return;
    console.log(text);
    if (/cannot start sound|couldn't decode|unable to register/i.test(text)) failed = true;
  });
  await pg.goto(`http://127.0.0.1:${server.address().port}/`);
  await pg.waitForFunction(() => window.__loaded || window.__err, null, { timeout: guard });
  const err = await pg.evaluate(() => window.__err);
  if (err) { console.log('not loaded: ' + err); failed = true; }
  await pg.waitForTimeout(wait);
  console.log(failed ? 'failed' : 'played');
} finally {
  await browser.close();
  server.close();
}
process.exit(failed ? 1 : 0);
