#!/usr/bin/env node
'use strict';
// Load test on loopback only: N clients log in and upload saves, M PvP pairs relay turns,
// and the same turn exchange runs against a bare Socket.IO relay for comparison.
// Bounded in count and time; stops by itself.
//
//   node scripts/loadtest.js [--clients 50] [--uploads 20] [--pairs 50] [--turns 40] [--timeout 120]
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { io } = require('socket.io-client');

const SERVER_ROOT = path.resolve(__dirname, '..');

function args() {
  const opt = { clients: 50, uploads: 20, pairs: 50, turns: 40, timeout: 120 };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in opt) || !/^\d+$/.test(argv[i + 1] || '')) {
      process.stderr.write(`usage: node scripts/loadtest.js ${Object.keys(opt).map((k) => `[--${k} N]`).join(' ')}\n`);
      process.exit(2);
    }
    opt[key] = Number(argv[i + 1]);
  }
  opt.clients = Math.min(opt.clients, 500);
  opt.pairs = Math.min(opt.pairs, 500);
  opt.uploads = Math.min(opt.uploads, 1000);
  opt.turns = Math.min(opt.turns, 1000);
  return opt;
}

function spawnNode(script, scriptArgs) {
  const child = spawn(process.execPath, [script, ...scriptArgs], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) resolve({ url: m[1], child });
    });
    child.once('exit', (code) => reject(new Error(`${script} exited with ${code}`)));
  });
}

function percentiles(samples) {
  const s = [...samples].sort((a, b) => a - b);
  const at = (p) => (s.length ? s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] : NaN);
  return { n: s.length, p50: at(50), p90: at(90), p99: at(99), max: s.length ? s[s.length - 1] : NaN };
}

const ms = (v) => (Number.isFinite(v) ? v.toFixed(2) : '-');
const now = () => Number(process.hrtime.bigint()) / 1e6;

function progress(label, done, total) {
  process.stdout.write(`\r${label}: ${done}/${total}`.padEnd(60));
}

// A save of about 16 KB, keyed like the game's.
function saveText(slot, i) {
  const record = { name: '陽光毒男', saveIndex: String(slot), endless: 'False', time: String(i * 10), day: String(i) };
  for (let k = 0; k < 400; k++) record[`incident${k}`] = { id: String(k), pool: 'office', count: String(k % 7), closed: '0' };
  return JSON.stringify(record);
}

async function postForm(url, fields) {
  const res = await fetch(url, { method: 'POST', headers: { 'content-type': 'application/x-www-form-urlencoded' }, body: new URLSearchParams(fields).toString() });
  const text = await res.text();
  if (res.status !== 200) throw new Error(`${url}: ${res.status} ${text}`);
  return text ? JSON.parse(text) : null;
}

async function uploads(base, opt) {
  const latencies = [];
  let done = 0;
  const total = opt.clients * opt.uploads;
  // Made once, so the generator spends its time sending rather than building saves.
  const saves = Array.from({ length: 5 }, (_, slot) => saveText(slot, slot + 1));
  const t0 = now();
  await Promise.all(Array.from({ length: opt.clients }, async (_, c) => {
    const user = `load-${c}`;
    const login = await (await fetch(`${base}dev/login?user=${user}`)).json();
    const profile = await postForm(`${base}profiles`, { device_id: `load-device-${c}`, facebook_id: user, email: '', identityToken: login.identityToken });
    for (let i = 0; i < opt.uploads; i++) {
      const started = now();
      await postForm(`${base}players`, { device_id: `load-device-${c}`, profile_id: profile._id, json: saves[i % 5], sessionToken: profile.sessionToken });
      latencies.push(now() - started);
      if (++done % 50 === 0 || done === total) progress('uploads', done, total);
    }
  }));
  process.stdout.write('\n');
  return { seconds: (now() - t0) / 1000, latency: percentiles(latencies), count: total };
}

const connect = (url) => new Promise((resolve, reject) => {
  const s = io(url, { transports: ['websocket'], reconnection: false, forceNew: true });
  s.once('connect', () => resolve(s));
  s.once('connect_error', reject);
});

// Pairs through the game server's matchmaking, or by hand on the bare relay.
async function makePairs(url, count, viaMatchmaking) {
  const pairs = [];
  for (let p = 0; p < count; p++) {
    const [a, b] = await Promise.all([connect(url), connect(url)]);
    if (viaMatchmaking) {
      const started = Promise.all([a, b].map((s) => new Promise((r) => s.once('startBattle', r))));
      const data = { name: 'load', day: '1800' };
      await a.emitWithAck('requestBattle', { sid: a.id, profileId: '', profileName: `A${p}`, playerData: data });
      await b.emitWithAck('requestBattle', { sid: b.id, profileId: '', profileName: `B${p}`, playerData: data });
      await started;
    }
    pairs.push([a, b]);
    if ((p + 1) % 10 === 0 || p + 1 === count) progress('pairing', p + 1, count);
  }
  process.stdout.write('\n');
  return pairs;
}

// Every pair plays `turns` round trips at once: A sends, B answers on receipt.
async function exchange(label, pairs, turns) {
  const latencies = [];
  let done = 0;
  const total = pairs.length * turns;
  const t0 = now();
  await Promise.all(pairs.map(([a, b]) => new Promise((resolve) => {
    let i = 0;
    let sentAt = 0;
    b.on('receiveBattleTurn', ({ battleTurn }) => b.emit('sendBattleTurn', { sid: a.id, battleTurnData: { ...battleTurn, side: '1' } }));
    const send = () => {
      sentAt = now();
      a.emit('sendBattleTurn', { sid: b.id, battleTurnData: { turn: String(i), side: '0', cellIndex: String(i % 9), hitrateRand: ['12', '5'], dodgeRand: ['40'] } });
    };
    a.on('receiveBattleTurn', () => {
      latencies.push(now() - sentAt);
      if (++done % 200 === 0 || done === total) progress(label, done, total);
      if (++i < turns) send();
      else resolve();
    });
    send();
  })));
  process.stdout.write('\n');
  const seconds = (now() - t0) / 1000;
  for (const [a, b] of pairs) {
    a.close();
    b.close();
  }
  return { seconds, latency: percentiles(latencies), count: total };
}

async function main() {
  const opt = args();
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tamarind-load-'));
  const children = [];
  const deadline = setTimeout(() => {
    process.stderr.write(`\nload test stopped after its ${opt.timeout} s limit\n`);
    for (const c of children) c.kill('SIGTERM');
    process.exit(1);
  }, opt.timeout * 1000);
  try {
    const game = await spawnNode(path.join(SERVER_ROOT, 'src', 'index.js'), [
      '--port', '0', '--data-dir', dataDir, '--log-level', 'warn',
      // Far above a real player's pace, so the limiter does not end the measurement.
      '--pvp-events-per-second', '100000', '--pvp-event-burst', '100000',
    ]);
    children.push(game.child);
    const echo = await spawnNode(path.join(__dirname, 'echoServer.js'), []);
    children.push(echo.child);
    process.stdout.write(`game server ${game.url} (SQLite in ${dataDir}), bare relay ${echo.url}\n`);
    process.stdout.write(`${opt.clients} clients x ${opt.uploads} uploads; ${opt.pairs} pairs x ${opt.turns} round trips\n`);

    const up = await uploads(game.url, opt);
    const gamePairs = await makePairs(game.url, opt.pairs, true);
    const relayed = await exchange('game server turns', gamePairs, opt.turns);
    const echoPairs = await makePairs(echo.url, opt.pairs, false);
    const bare = await exchange('bare relay turns', echoPairs, opt.turns);

    const rows = [
      ['save uploads (HTTP POST players)', up, 'uploads/s'],
      ['PvP turn round trips, game server', relayed, 'round trips/s'],
      ['PvP turn round trips, bare socket.io relay', bare, 'round trips/s'],
    ];
    process.stdout.write('\n| measured | count | throughput | p50 ms | p90 ms | p99 ms | max ms |\n|---|---|---|---|---|---|---|\n');
    for (const [name, r, unit] of rows) {
      process.stdout.write(`| ${name} | ${r.count} | ${(r.count / r.seconds).toFixed(0)} ${unit} | ${ms(r.latency.p50)} | ${ms(r.latency.p90)} | ${ms(r.latency.p99)} | ${ms(r.latency.max)} |\n`);
    }
    process.stdout.write(`\nnode ${process.version}, ${os.cpus().length} cores (${os.cpus()[0].model.trim()})\n`);
  } finally {
    clearTimeout(deadline);
    for (const c of children) c.kill('SIGTERM');
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

main().catch((e) => {
  process.stderr.write(`\nload test failed: ${e.message}\n`);
  process.exit(1);
});
