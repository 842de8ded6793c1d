'use strict';
// Save uploads: what decoding them on worker threads and committing them together must keep.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { once } = require('node:events');
const path = require('node:path');
const Database = require('better-sqlite3');
const { storeKinds, startServer, spawnServer, tempDir, contentFixture, freshDatabase, get, post, login } = require('./helpers');
const { ManualClock } = require('../src/clock');

const save = (fields) => JSON.stringify({ name: '陽光毒男', day: '12', ...fields });
const upload = (srv, who, json, extra = {}) => post(srv.url, 'players', { device_id: who.deviceId, profile_id: who.profileId, json, sessionToken: who.sessionToken, ...extra });
const LIMITS = { maxSaveBytes: 4096, maxBodyBytes: 16384, maxSavesPerProfile: 5 };

// What a client sees of an answer; the same request must get the same from either path.
async function answer(srv, p, fields, opts) {
  const res = await fetch(new URL(p, srv.url), {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded', ...(opts && opts.headers) },
    body: opts && opts.raw !== undefined ? opts.raw : new URLSearchParams(fields).toString(),
  });
  const keep = ['content-type', 'content-length', 'connection', 'ratelimit', 'ratelimit-policy', 'retry-after'];
  return { status: res.status, headers: Object.fromEntries(keep.map((h) => [h, res.headers.get(h)])), body: await res.text() };
}

for (const kind of storeKinds()) describe(`save uploads on form worker threads and on the main thread (${kind})`, () => {
  const servers = {};
  const clocks = {};
  before(async () => {
    for (const uploadWorkers of [0, 2]) {
      clocks[uploadWorkers] = new ManualClock(Date.UTC(2030, 0, 2));
      servers[uploadWorkers] = await startServer({ kind, clock: clocks[uploadWorkers], settings: { ...LIMITS, uploadWorkers } });
    }
  });
  after(() => Promise.all(Object.values(servers).map((s) => s.close())));

  it('answer every kind of upload alike, byte for byte, by either way to the handler', async () => {
    const who = {};
    for (const [k, srv] of Object.entries(servers)) who[k] = await login(srv.url, 'ann', 'device-a');
    const table = [
      ['a good save', (w) => ({ fields: { device_id: w.deviceId, profile_id: w.profileId, json: save({ saveIndex: '2', time: '7' }), sessionToken: w.sessionToken } }), 200],
      ['not JSON', (w) => ({ fields: { device_id: w.deviceId, profile_id: w.profileId, json: '{"saveIndex": "0",}', sessionToken: w.sessionToken } }), 400],
      ['an array', (w) => ({ fields: { device_id: w.deviceId, profile_id: w.profileId, json: '[1]', sessionToken: w.sessionToken } }), 400],
      ['no save field', (w) => ({ fields: { device_id: w.deviceId, profile_id: w.profileId, sessionToken: w.sessionToken } }), 400],
      ['a save over the save limit', (w) => ({ fields: { device_id: w.deviceId, profile_id: w.profileId, json: save({ saveIndex: '0', pad: 'x'.repeat(5000) }), sessionToken: w.sessionToken } }), 413],
      ['a body over the body limit', (w) => ({ raw: `device_id=${w.deviceId}&json=${'x'.repeat(20000)}` }), 413],
      ['a body that is not UTF-8', () => ({ raw: Buffer.from([0x6a, 0x73, 0x6f, 0x6e, 0x3d, 0xff]) }), 400],
      ['bad percent-encoding in the save', (w) => ({ raw: `device_id=${w.deviceId}&profile_id=${w.profileId}&json=%E9%99&sessionToken=${w.sessionToken}` }), 400],
      ['the save field twice', (w) => ({ raw: `device_id=${w.deviceId}&profile_id=${w.profileId}&json=1&json=2&sessionToken=${w.sessionToken}` }), 400],
      ['a bad save without a session', (w) => ({ fields: { device_id: w.deviceId, profile_id: w.profileId, json: 'not json' } }), 401],
      ['a good save of another device', (w) => ({ fields: { device_id: 'device-b', profile_id: w.profileId, json: save({ saveIndex: '1' }), sessionToken: w.sessionToken } }), 403],
      ['a good save of another profile', (w) => ({ fields: { device_id: w.deviceId, profile_id: 'f'.repeat(24), json: save({ saveIndex: '1' }), sessionToken: w.sessionToken } }), 403],
      ['a good save with an unknown session', (w) => ({ fields: { device_id: w.deviceId, profile_id: w.profileId, json: save({ saveIndex: '1' }), sessionToken: 'A'.repeat(43) } }), 401],
      ['a good save with a malformed session', (w) => ({ fields: { device_id: w.deviceId, profile_id: w.profileId, json: save({ saveIndex: '1' }), sessionToken: 'not-a-token' } }), 401],
      ['a compressed body', (w) => ({ raw: `device_id=${w.deviceId}`, headers: { 'content-encoding': 'gzip' } }), 415],
    ];
    // "players" takes the upload's own way past the router; "players/" reaches the same
    // handler through Express's router.
    for (const [what, request, status] of table) {
      const seen = {};
      for (const [k, srv] of Object.entries(servers)) {
        for (const p of ['players', 'players/']) {
          const { fields, ...opts } = request(who[k]);
          const r = await answer(srv, p, fields, opts);
          // Profile ids differ between the two servers and each request counts against the
          // limit; the rest may not differ.
          const headers = { ...r.headers, ratelimit: r.headers.ratelimit.replace(/remaining=\d+, reset=\d+/, 'remaining=N, reset=N') };
          seen[`${k} ${p}`] = { ...r, headers, body: r.body.replaceAll(who[k].profileId, 'PROFILE') };
        }
      }
      const first = seen['0 players'];
      assert.equal(first.status, status, `${what}: ${first.body}`);
      for (const [way, r] of Object.entries(seen)) assert.deepEqual(r, first, `${what} (${way})`);
    }
    // Only the good save was stored: the refused sessions' saves of slot 1 left nothing.
    for (const [k, srv] of Object.entries(servers)) {
      const slots = await post(srv.url, 'playerList', { profile_id: who[k].profileId, sessionToken: who[k].sessionToken });
      assert.deepEqual(slots.json.map((s) => s.saveIndex), [2], `server with ${k} upload workers`);
    }
  });

  it('refuse and store nothing of an upload whose session has just expired', async () => {
    for (const [k, srv] of Object.entries(servers)) {
      const dee = await login(srv.url, 'dee', 'device-d');
      clocks[k].advance(srv.settings.sessionTtl * 1000);
      const late = await upload(srv, dee, save({ saveIndex: '3' }));
      assert.equal(late.status, 401, `server with ${k} upload workers: ${late.text}`);
      const again = await login(srv.url, 'dee', 'device-d');
      const slots = await post(srv.url, 'playerList', { profile_id: again.profileId, sessionToken: again.sessionToken });
      assert.deepEqual(slots.json, [], `server with ${k} upload workers`);
    }
  });

  it('hand each of many uploads at once its own answer', async () => {
    const srv = servers[2];
    const bea = await login(srv.url, 'bea', 'device-b');
    // Good saves of slots 0-4 and broken ones failing at different columns, all at once.
    const texts = Array.from({ length: 40 }, (_, k) => (k % 2 ? `{"saveIndex": "${k % 5}",${' '.repeat(k)}}` : save({ saveIndex: String(k % 5), time: String(k) })));
    const answers = await Promise.all(texts.map((t) => upload(srv, bea, t)));
    answers.forEach((r, k) => {
      if (k % 2) {
        assert.equal(r.status, 400, texts[k]);
        assert.match(r.json.error, new RegExp(`at 1:${19 + k}\\)`));
      } else {
        assert.equal(r.status, 200, r.text);
        assert.deepEqual(r.json, { device_id: 'device-b', saveIndex: k % 5, endless: false });
      }
    });
    const slots = await post(srv.url, 'playerList', { profile_id: bea.profileId, sessionToken: bea.sessionToken });
    assert.deepEqual(slots.json.map((s) => s.saveIndex), [0, 1, 2, 3, 4]);
  });

  it('count uploads against the rate limit and answer past it alike', async () => {
    const seen = [];
    for (const [uploadWorkers, p] of [[0, 'players'], [2, 'players'], [2, 'players/']]) {
      // The login takes two of the three requests.
      const srv = await startServer({ kind, settings: { ...LIMITS, uploadWorkers, httpRequestsPerMinute: 3 } });
      try {
        const dee = await login(srv.url, 'dee', 'device-d');
        const fields = { device_id: dee.deviceId, profile_id: dee.profileId, json: save({ saveIndex: '0' }), sessionToken: dee.sessionToken };
        const pair = [await answer(srv, p, fields), await answer(srv, p, fields)];
        seen.push(pair.map((r) => ({ ...r, headers: { ...r.headers, ratelimit: r.headers.ratelimit.replace(/reset=\d+/, 'reset=N') } })));
      } finally {
        await srv.close();
      }
    }
    assert.deepEqual(seen[0].map((r) => r.status), [200, 429]);
    assert.ok(seen[0][1].headers['retry-after']);
    assert.ok(seen[0][0].headers['ratelimit-policy']);
    assert.deepEqual(seen[1], seen[0]);
    assert.deepEqual(seen[2], seen[0]);
  });
});

// SQLite checks a profile's limits and writes in one transaction per upload, so uploads that
// arrive together cannot pass them (PostgreSQL may by one save, see the store).
describe('save uploads committed together (sqlite)', () => {
  it('keep the per-profile cap when new slots arrive together', async () => {
    for (const uploadWorkers of [0, 2]) {
      const srv = await startServer({ settings: { ...LIMITS, uploadWorkers } });
      try {
        const cy = await login(srv.url, 'cy', 'device-c');
        const answers = await Promise.all(Array.from({ length: 8 }, (_, k) => upload(srv, cy, save({ saveIndex: String(10 + k) }))));
        assert.deepEqual(answers.map((r) => r.status).sort(), [200, 200, 200, 200, 200, 413, 413, 413]);
        const slots = await post(srv.url, 'playerList', { profile_id: cy.profileId, sessionToken: cy.sessionToken });
        assert.equal(slots.json.length, 5);
      } finally {
        await srv.close();
      }
    }
  });
});

describe('a SQLite write lock held by another connection', () => {
  it('holds back the writes that need it, not the rest of the server', async () => {
    const srv = await startServer();
    const other = new Database(path.join(srv.settings.dataDir, 'tamarind.sqlite'));
    try {
      const fay = await login(srv.url, 'fay', 'device-f');
      other.exec('BEGIN IMMEDIATE');
      let settled = false;
      const relogin = login(srv.url, 'fay', 'device-f2').finally(() => { settled = true; });
      const uploaded = upload(srv, fay, save({ saveIndex: '0' }));
      for (let k = 0; k < 5; k++) assert.equal((await get(srv.url, 'timestamp')).status, 200);
      assert.equal(settled, false, 'the login waits for the lock');
      other.exec('COMMIT');
      assert.equal((await relogin).profileId, fay.profileId);
      assert.equal((await uploaded).status, 200);
    } finally {
      other.close();
      await srv.close();
    }
  });
});

describe('an answered upload', () => {
  // Each way a save is stored: SQLite's save writer in both sync modes, PostgreSQL from the reading threads.
  const stores = [['sqlite-synchronous normal', ['--sqlite-synchronous', 'normal']], ['sqlite-synchronous full', ['--sqlite-synchronous', 'full']]];
  if (storeKinds().includes('postgresql')) stores.push(['postgresql', null]);
  for (const [store, storeArgs] of stores) {
    it(`survives the server being killed (${store})`, async () => {
      const dataDir = tempDir();
      const args = ['--port', '0', '--data-dir', dataDir, '--content-dir', contentFixture(), '--log-level', 'error', ...(storeArgs || ['--database-url', await freshDatabase()])];
      let srv = await spawnServer(args);
      const eve = await login(srv.url, 'eve', 'device-e');
      // Uploaded at once, so they are committed together.
      const texts = Array.from({ length: 20 }, (_, k) => save({ saveIndex: String(k), time: String(100 + k) }));
      for (const r of await Promise.all(texts.map((t) => upload(srv, eve, t)))) assert.equal(r.status, 200, r.text);
      srv.child.kill('SIGKILL');
      await once(srv.child, 'exit');

      srv = await spawnServer(args);
      try {
        const slots = await post(srv.url, 'playerList', { profile_id: eve.profileId, sessionToken: eve.sessionToken });
        assert.deepEqual(slots.json.map((s) => s.time), texts.map((_, k) => 100 + k));
        const back = await post(srv.url, 'player', { profile_id: eve.profileId, save_index: '19', sessionToken: eve.sessionToken });
        assert.equal(JSON.stringify(back.json.json), texts[19]);
      } finally {
        await srv.stop();
      }
    });
  }
});
