'use strict';
// Two (and three) server processes sharing one PostgreSQL and one Redis, as behind a load balancer.
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const { spawnServer, freshDatabase, contentFixture, tempDir, login, post, ADMIN_DB_URL, REDIS_URL } = require('./helpers');
const { PvpClient, turnRecord, nested } = require('./pvpClient');

const skip = !ADMIN_DB_URL || !REDIS_URL ? 'needs TAMARIND_TEST_DATABASE_URL and TAMARIND_TEST_REDIS_URL (scripts/test.sh sets them)' : false;

describe('several server processes', { skip }, () => {
  let databaseUrl;
  const prefix = `test-${crypto.randomBytes(4).toString('hex')}`;
  const env = { TAMARIND_IDENTITY_SECRET: crypto.randomBytes(32).toString('hex') };
  const contentDir = contentFixture();
  const servers = [];
  const clients = [];
  let one;
  let two;

  // Oldest first across processes, unless a test gives a local wait.
  const start = async ({ localWaitMs = 0, redisPrefix = prefix } = {}) => {
    const s = await spawnServer(['--port', '0', '--database-url', databaseUrl, '--redis-url', REDIS_URL, '--redis-prefix', redisPrefix,
      '--data-dir', tempDir(), '--content-dir', contentDir, '--log-level', 'error', '--pvp-local-wait-ms', String(localWaitMs)], env);
    servers.push(s);
    return s;
  };
  const connect = async (server) => {
    const c = await PvpClient.connect(server.url);
    clients.push(c);
    return c;
  };

  before(async () => {
    databaseUrl = await freshDatabase();
    [one, two] = await Promise.all([start(), start()]);
  });
  after(async () => {
    for (const c of clients) c.close();
    await Promise.all(servers.map((s) => s.stop()));
  });

  it('pairs players on different processes and relays a 20-turn exchange in order', async () => {
    const host = await connect(one);
    const guest = await connect(two);
    assert.equal(await host.requestBattleAck('一號'), 'waiting');
    assert.equal(await guest.requestBattleAck('二號'), 'paired');
    const [sh, sg] = await Promise.all([host.next('startBattle'), guest.next('startBattle')]);
    assert.deepEqual(sh, { opponentData: guest.playerData, opponentSid: guest.id, isGuest: false, opponentProfileName: '二號' });
    assert.deepEqual(sg, { opponentData: host.playerData, opponentSid: host.id, isGuest: true, opponentProfileName: '一號' });
    for (let i = 0; i < 20; i++) {
      const [from, to] = i % 2 === 0 ? [host, guest] : [guest, host];
      from.sendTurn(to.id, turnRecord(i, i % 2));
      assert.deepEqual(await to.next('receiveBattleTurn'), { battleTurn: turnRecord(i, i % 2) }, `turn ${i}`);
    }
    for (let i = 20; i < 30; i++) guest.sendTurn(host.id, turnRecord(i, 1));
    for (let i = 20; i < 30; i++) assert.equal((await host.next('receiveBattleTurn')).battleTurn.turn, String(i));

    // A deep turn is refused before the adapter encodes it; both processes go on relaying.
    for (const [from, to] of [[host, guest], [guest, host]]) {
      from.emitRaw('sendBattleTurn', `{"sid":${JSON.stringify(to.id)},"battleTurnData":{"deep":${nested(4000)}}}`);
      assert.match((await from.next('pvpError')).error, /nested deeper than 32/);
      from.sendTurn(to.id, turnRecord(40, 0));
      assert.equal((await to.next('receiveBattleTurn')).battleTurn.turn, '40');
    }

    // The relay still checks the peer across processes.
    const stranger = await connect(one);
    guest.sendTurn(stranger.id, turnRecord(99, 1));
    assert.match((await guest.next('pvpError')).error, /not the paired opponent/);

    host.close();
    assert.equal(await guest.next('disconnect'), 'io server disconnect');
  });

  it('keeps a third waiting on one process until a fourth asks on another', async () => {
    const a = await connect(one);
    const b = await connect(two);
    assert.equal(await a.requestBattleAck('A'), 'waiting');
    assert.equal(await b.requestBattleAck('B'), 'paired');
    const c = await connect(two);
    assert.equal(await c.requestBattleAck('C'), 'waiting');
    const d = await connect(one);
    assert.equal(await d.requestBattleAck('D'), 'paired');
    assert.equal((await c.next('startBattle')).opponentSid, d.id);
    assert.equal((await d.next('startBattle')).opponentSid, c.id);
  });

  it('skips a waiting request left behind by a process that died', async () => {
    const three = await start();
    const ghost = await connect(three);
    assert.equal(await ghost.requestBattleAck('Ghost'), 'waiting');
    three.child.kill('SIGKILL');
    await ghost.next('disconnect');
    const a = await connect(one);
    assert.equal(await a.requestBattleAck('Alive'), 'waiting');
    const b = await connect(two);
    assert.equal(await b.requestBattleAck('Also alive'), 'paired');
    assert.equal((await b.next('startBattle')).opponentSid, a.id);
  });

  it('pairs on the process holding both where it can, across processes after the local wait', async () => {
    const group = { localWaitMs: 300, redisPrefix: `${prefix}-local` };
    const [p1, p2] = await Promise.all([start(group), start(group)]);
    const a = await connect(p1);
    assert.equal(await a.requestBattleAck('A'), 'waiting');
    const b = await connect(p2);
    assert.equal(await b.requestBattleAck('B'), 'waiting', 'a young request on another process is left for a local partner');
    const c = await connect(p1);
    assert.equal(await c.requestBattleAck('C'), 'paired');
    const d = await connect(p2);
    assert.equal(await d.requestBattleAck('D'), 'paired');
    assert.deepEqual([(await a.next('startBattle')).opponentSid, (await d.next('startBattle')).opponentSid], [c.id, b.id]);
    // Alone on their processes, two requests pair with each other once they have waited.
    const e = await connect(p1);
    const f = await connect(p2);
    assert.equal(await e.requestBattleAck('E'), 'waiting');
    assert.equal(await f.requestBattleAck('F'), 'waiting');
    const [se, sf] = await Promise.all([e.next('startBattle'), f.next('startBattle')]);
    assert.deepEqual([se.opponentSid, sf.opponentSid], [f.id, e.id]);
    assert.notEqual(se.isGuest, sf.isGuest);
  });

  it('shares profiles, sessions and saves between the processes', async () => {
    const who = await login(one.url, 'roaming', 'device-r');
    const up = await post(two.url, 'players', { device_id: 'device-r', profile_id: who.profileId, json: '{"saveIndex":"5","time":"50"}', sessionToken: who.sessionToken });
    assert.equal(up.status, 200, up.text);
    const list = await post(one.url, 'playerList', { profile_id: who.profileId, sessionToken: who.sessionToken });
    assert.deepEqual(list.json, [{ saveIndex: 5, time: 50, timeEndless: 0, push: false }]);
    const again = await login(two.url, 'roaming', 'device-r2');
    assert.equal(again.profileId, who.profileId);
  });
});
