'use strict';
// Starts real servers on loopback and talks to them over real HTTP and Socket.IO.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const crypto = require('node:crypto');
const { spawn, execFile } = require('node:child_process');
const { once } = require('node:events');
const { parseSettings, SERVER_ROOT } = require('../src/settings');
const { createServer } = require('../src/server');
const { createLogger } = require('../src/log');

const ADMIN_DB_URL = process.env.TAMARIND_TEST_DATABASE_URL || '';
const REDIS_URL = process.env.TAMARIND_TEST_REDIS_URL || '';

const made = [];
process.on('exit', () => {
  for (const dir of made) fs.rmSync(dir, { recursive: true, force: true });
});

// Removed when the test process ends.
function tempDir(prefix = 'tamarind-test-') {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  made.push(dir);
  return dir;
}

// A small content folder: three datasets, one with Traditional Chinese text.
function contentFixture(files = {
  config: '{"host": "http://127.0.0.1:8470/", "connectionTimeout": "5"}',
  notices: '[{"id": "noNetwork", "text": "網絡連線失敗"}]',
  books: '[]',
}) {
  const dir = tempDir('tamarind-content-');
  for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, `${name}.json`), text);
  return dir;
}

// A fresh PostgreSQL database per server, so runs never see each other's rows.
async function freshDatabase() {
  const pg = require('pg');
  const name = `tamarind_test_${crypto.randomBytes(6).toString('hex')}`;
  const admin = new pg.Client({ connectionString: ADMIN_DB_URL });
  await admin.connect();
  await admin.query(`CREATE DATABASE ${name}`);
  await admin.end();
  const url = new URL(ADMIN_DB_URL);
  url.pathname = `/${name}`;
  return url.toString();
}

// Store kinds every storage-dependent suite runs against.
function storeKinds() {
  return ADMIN_DB_URL ? ['sqlite', 'postgresql'] : ['sqlite'];
}

function testSettings(overrides = {}) {
  const { settings } = parseSettings([], {});
  const dataDir = tempDir();
  return {
    ...settings,
    port: 0,
    dataDir,
    identitySecretFile: path.join(dataDir, 'identity-secret'),
    contentDir: contentFixture(),
    logLevel: process.env.TAMARIND_TEST_LOG || 'silent',
    ...overrides,
  };
}

async function startServer({ kind = 'sqlite', clock, settings: overrides = {} } = {}) {
  const settings = testSettings(overrides);
  if (kind === 'postgresql') settings.databaseUrl = await freshDatabase();
  const server = await createServer(settings, { clock, log: createLogger(settings.logLevel, clock ? { clock } : {}) });
  const url = await server.start();
  return { server, url, settings, close: () => server.close() };
}

// Runs the operator CLI against the same store as a started server.
function cli(settings, args) {
  const store = settings.databaseUrl ? ['--database-url', settings.databaseUrl] : ['--data-dir', settings.dataDir];
  return new Promise((resolve) => {
    execFile(process.execPath, [path.join(SERVER_ROOT, 'src', 'cli.js'), ...args, ...store, '--content-dir', settings.contentDir],
      { env: { ...process.env, TAMARIND_LOG_LEVEL: 'error' } },
      (err, stdout, stderr) => resolve({ code: err ? err.code : 0, stdout, stderr }));
  });
}

// Starts `node src/index.js` as its own process and waits for its "listening on" line.
async function spawnServer(args, env = {}) {
  const child = spawn(process.execPath, [path.join(SERVER_ROOT, 'src', 'index.js'), ...args], {
    env: { ...process.env, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  let err = '';
  child.stderr.on('data', (d) => { err += d; });
  const url = await new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on (http:\/\/\S+)/.exec(out);
      if (m) resolve(m[1]);
    });
    child.once('exit', (code) => reject(new Error(`server exited with ${code}: ${err}`)));
  });
  return {
    url,
    child,
    async stop() {
      if (child.exitCode !== null || child.signalCode !== null) return;
      child.kill('SIGTERM');
      await once(child, 'exit');
    },
  };
}

async function get(base, p, { headers = {} } = {}) {
  const res = await fetch(new URL(p, base), { headers });
  return { status: res.status, text: await res.text(), type: res.headers.get('content-type') || '', headers: res.headers };
}

// A form POST as the game sends it. fields is an object or a list of [name, value] pairs.
async function post(base, p, fields, { contentType = 'application/x-www-form-urlencoded', raw, headers = {} } = {}) {
  const body = raw !== undefined ? raw : new URLSearchParams(Array.isArray(fields) ? fields : Object.entries(fields)).toString();
  const res = await fetch(new URL(p, base), { method: 'POST', headers: { 'content-type': contentType, ...headers }, body });
  const text = await res.text();
  let json;
  try {
    json = text ? JSON.parse(text) : undefined;
  } catch {
    json = undefined;
  }
  return { status: res.status, text, json };
}

async function devToken(base, user, email = '') {
  const r = await get(base, `dev/login?user=${encodeURIComponent(user)}&email=${encodeURIComponent(email)}`);
  if (r.status !== 200) throw new Error(`dev login failed: ${r.status} ${r.text}`);
  return JSON.parse(r.text).identityToken;
}

// The game's login: dev identity token, then "profiles".
async function login(base, user, deviceId) {
  const identityToken = await devToken(base, user);
  const r = await post(base, 'profiles', { device_id: deviceId, facebook_id: user, email: '', identityToken });
  if (r.status !== 200) throw new Error(`profiles failed: ${r.status} ${r.text}`);
  return { profileId: r.json._id, sessionToken: r.json.sessionToken, deviceId, profile: r.json };
}

module.exports = {
  tempDir, contentFixture, storeKinds, startServer, spawnServer, cli, get, post, devToken, login,
  freshDatabase, ADMIN_DB_URL, REDIS_URL,
};
