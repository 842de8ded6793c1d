'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { startServer, login, post, get } = require('./helpers');
const { PvpClient, turnRecord, nested } = require('./pvpClient');
const { ManualClock } = require('../src/clock');

// Waits for a condition on the server's side (polling; no deadline other than the test's).
async function until(condition) {
  while (!(await condition())) await new Promise((r) => setTimeout(r, 10));
}

// Pairs two fresh clients and returns them as [host, guest].
async function pair(url, opts) {
  // The host is queued before the guest asks, so the roles are known.
  const host = await PvpClient.connect(url, opts);
  const guest = await PvpClient.connect(url, opts);
  assert.equal(await host.requestBattleAck('Host'), 'waiting');
  guest.requestBattle('Guest');
  await Promise.all([host.next('startBattle'), guest.next('startBattle')]).then(([h, g]) => {
    host.start = h;
    guest.start = g;
  });
  return [host, guest];
}


describe('PvP matchmaking and relay', () => {
  let srv;
  const clients = [];
  const connect = async (opts) => {
    const c = await PvpClient.connect(srv.url, opts);
    clients.push(c);
    return c;
  };
  before(async () => { srv = await startServer(); });
  after(async () => {
    for (const c of clients) c.close();
    await srv.close();
  });

  it("pairs two requesters, each told the other's record, real session id and name", async () => {
    const a = await connect();
    const b = await connect({ transports: ['polling', 'websocket'] });
    assert.equal(await a.requestBattleAck('阿明', { sid: 'forged-sid' }), 'waiting');
    b.requestBattle('Bee');
    const [sa, sb] = await Promise.all([a.next('startBattle'), b.next('startBattle')]);
    assert.deepEqual(sa, { opponentData: b.playerData, opponentSid: b.id, isGuest: false, opponentProfileName: 'Bee' });
    assert.deepEqual(sb, { opponentData: a.playerData, opponentSid: a.id, isGuest: true, opponentProfileName: '阿明' });
    a.close();
    b.close();
  });

  it('relays a 20-turn exchange unchanged and in order', async () => {
    const [host, guest] = await pair(srv.url);
    clients.push(host, guest);
    for (let i = 0; i < 20; i++) {
      const [from, to] = i % 2 === 0 ? [host, guest] : [guest, host];
      const record = turnRecord(i, i % 2);
      from.sendTurn(to.id, record);
      assert.deepEqual(await to.next('receiveBattleTurn'), { battleTurn: record }, `turn ${i}`);
    }
    // A burst from one side arrives in the order sent.
    for (let i = 20; i < 30; i++) host.sendTurn(guest.id, turnRecord(i, 0));
    for (let i = 20; i < 30; i++) assert.equal((await guest.next('receiveBattleTurn')).battleTurn.turn, String(i));
    assert.equal(host.pending('receiveBattleTurn'), 0);
  });

  it('keeps a third requester waiting until a fourth comes', async () => {
    const [a, b] = await pair(srv.url);
    const c = await connect();
    assert.equal(await c.requestBattleAck('Third'), 'waiting');
    assert.equal(await c.requestBattleAck('Third again'), 'ignored');
    assert.equal(c.pending('startBattle'), 0);
    const d = await connect();
    assert.equal(await d.requestBattleAck('Fourth'), 'paired');
    const sc = await c.next('startBattle');
    assert.equal(sc.opponentSid, d.id);
    assert.equal((await d.next('startBattle')).opponentSid, c.id);
    clients.push(a, b);
  });

  it('relays only to the paired peer, whatever "sid" names', async () => {
    const [a, b] = await pair(srv.url);
    const [c, d] = await pair(srv.url);
    clients.push(a, b, c, d);
    for (const sid of [c.id, a.id, 'made-up', undefined]) {
      a.socket.emit('sendBattleTurn', { sid, battleTurnData: { turn: 'stolen' } });
      assert.match((await a.next('pvpError')).error, /not the paired opponent/);
    }
    d.sendTurn(c.id, turnRecord(1, 1));
    a.sendTurn(b.id, turnRecord(2, 0));
    assert.equal((await c.next('receiveBattleTurn')).battleTurn.turn, '1');
    assert.equal((await b.next('receiveBattleTurn')).battleTurn.turn, '2');
    assert.equal(c.pending('receiveBattleTurn') + b.pending('receiveBattleTurn'), 0);
  });

  it('answers a turn\'s acknowledgement only when one is asked for', async () => {
    const [h, g] = await pair(srv.url);
    clients.push(h, g);
    const table = [
      [{ sid: g.id, battleTurnData: turnRecord(1, 0) }, { status: 'relayed' }],
      [{ sid: 'made-up', battleTurnData: {} }, { status: 'rejected' }],
      [{ sid: g.id, battleTurnData: { blob: 'x'.repeat(40 * 1024) } }, { status: 'rejected', error: 'sendBattleTurn dropped: over 32768 bytes; the limit is 32768' }],
    ];
    for (const [payload, expected] of table) assert.deepEqual(await h.socket.emitWithAck('sendBattleTurn', payload), expected);
    assert.equal((await g.next('receiveBattleTurn')).battleTurn.turn, '1');
    // Without one asked for, the turn is relayed all the same and nothing else comes back.
    h.sendTurn(g.id, turnRecord(2, 0));
    assert.equal((await g.next('receiveBattleTurn')).battleTurn.turn, '2');
    assert.equal(h.pending('pvpError'), 2);
  });

  it('answers the acknowledgement of an event sent without a payload', async () => {
    const a = await connect();
    // The acknowledgement then stands where the payload would; a lost one would leave the client
    // waiting. The second request is rejected again, not ignored: the first left the connection idle.
    for (const event of ['sendBattleTurn', 'requestBattle', 'requestBattle']) {
      assert.deepEqual(await a.socket.timeout(5000).emitWithAck(event), { status: 'rejected' }, event);
    }
  });

  it('drops a waiting requester that disconnects', async () => {
    const gone = await connect();
    assert.equal(await gone.requestBattleAck('Gone'), 'waiting');
    const goneId = gone.id;
    gone.close();
    await until(() => !srv.server.io.of('/').sockets.has(goneId));
    const [e, f] = await pair(srv.url);
    clients.push(e, f);
    assert.equal(e.start.opponentSid, f.id);
    assert.equal(f.start.opponentSid, e.id);
  });

  it("ends the peer's connection when one side of a battle disconnects", async () => {
    const [a, b] = await pair(srv.url);
    a.close();
    assert.equal(await b.next('disconnect'), 'io server disconnect');
  });

  it('rejects malformed and oversized events', async () => {
    const a = await connect();
    const table = [
      ['requestBattle', null, /JSON object/],
      ['requestBattle', { profileName: 'x' }, /playerData must be a JSON object/],
      ['requestBattle', { profileName: 'x', playerData: [] }, /playerData must be a JSON object/],
      ['requestBattle', { profileName: 'x'.repeat(65), playerData: {} }, /profileName/],
      ['requestBattle', { profileName: 'x', playerData: {}, sessionToken: 'A'.repeat(43) }, /sessionToken is unknown/],
      ['sendBattleTurn', { sid: 'x', battleTurnData: {} }, /outside a battle/],
      ['requestBattle', { profileName: 'x', playerData: { blob: 'x'.repeat(260 * 1024) } }, /the limit is 262144/],
    ];
    for (const [event, payload, reason] of table) {
      a.socket.emit(event, payload);
      assert.match((await a.next('pvpError')).error, reason, `${event} ${JSON.stringify(payload).slice(0, 60)}`);
    }
    const [h, g] = await pair(srv.url);
    clients.push(h, g);
    h.sendTurn(g.id, { turn: '0', blob: 'x'.repeat(40 * 1024) });
    assert.match((await h.next('pvpError')).error, /the limit is 32768/);
    h.socket.emit('sendBattleTurn', { sid: g.id, battleTurnData: 'text' });
    assert.match((await h.next('pvpError')).error, /battleTurnData must be a JSON object/);
    assert.equal(a.socket.connected, true);
    // Past the transport's own limit the connection itself is closed.
    a.socket.emit('requestBattle', { profileName: 'x', playerData: { blob: 'x'.repeat(400 * 1024) } });
    assert.equal(await a.next('disconnect'), 'transport close');
  });

  it('refuses deeply nested payloads of both events and keeps serving', async () => {
    const [h, g] = await pair(srv.url);
    clients.push(h, g);
    // 32 levels are allowed: the payload, battleTurnData and 30 more.
    const deepest = `{"sid":${JSON.stringify(g.id)},"battleTurnData":{"turn":"0","deep":${nested(30)}}}`;
    h.emitRaw('sendBattleTurn', deepest);
    assert.deepEqual(await g.next('receiveBattleTurn'), { battleTurn: { turn: '0', deep: JSON.parse(nested(30)) } });
    // 33 levels up to one of 16,000 (32 KB, past the turn limit): each refused alone.
    for (const depth of [31, 1000, 3000, 6000, 16000]) {
      h.emitRaw('sendBattleTurn', `{"sid":${JSON.stringify(g.id)},"battleTurnData":{"turn":"1","deep":${nested(depth)}}}`);
      assert.match((await h.next('pvpError')).error, /sendBattleTurn dropped: (nested deeper than 32|.*the limit is 32768)/, `depth ${depth}`);
    }
    h.sendTurn(g.id, turnRecord(2, 0));
    assert.equal((await g.next('receiveBattleTurn')).battleTurn.turn, '2');
    assert.equal(g.pending('receiveBattleTurn'), 0);

    // A deep request is refused before it reaches the queue: the one waiting stays waiting.
    const waiting = await connect();
    assert.equal(await waiting.requestBattleAck('Waiting'), 'waiting');
    const deep = await connect();
    for (const depth of [32, 3000, 8000]) {
      deep.emitRaw('requestBattle', `{"profileName":"Deep","playerData":{"styles":${nested(depth)}}}`);
      assert.match((await deep.next('pvpError')).error, /requestBattle dropped: nested deeper than 32/, `depth ${depth}`);
    }
    assert.equal(deep.pending('startBattle') + waiting.pending('startBattle'), 0);
    const late = await connect();
    assert.equal(await late.requestBattleAck('Late'), 'paired');
    assert.equal((await waiting.next('startBattle')).opponentSid, late.id);
    assert.equal((await get(srv.url, 'healthz')).text, 'ok');
  });

  it("shows the server's profile name for a requester with a session token", async () => {
    const who = await login(srv.url, 'pvp-user', 'pvp-device');
    const named = await post(srv.url, 'setProfileName', { profile_id: who.profileId, profile_name: '真名字', sessionToken: who.sessionToken });
    assert.equal(named.json.status, 'ok');
    const a = await connect();
    const b = await connect();
    assert.equal(await a.requestBattleAck('假名字', { sessionToken: who.sessionToken }), 'waiting');
    b.requestBattle('Other');
    assert.equal((await b.next('startBattle')).opponentProfileName, '真名字');
  });
});

describe('PvP limits', () => {
  it('disconnects a connection that floods events', async () => {
    const clock = new ManualClock(0);
    const srv = await startServer({ clock, settings: { pvpEventsPerSecond: 1, pvpEventBurst: 5 } });
    try {
      const a = await PvpClient.connect(srv.url);
      for (let i = 0; i < 6; i++) a.socket.emit('sendBattleTurn', { sid: 'x', battleTurnData: {} });
      assert.equal(await a.next('disconnect'), 'io server disconnect');
    } finally {
      await srv.close();
    }
  });

  it('counts events of any name against the limit and survives each of them', async () => {
    const clock = new ManualClock(0);
    const srv = await startServer({ clock, settings: { pvpEventsPerSecond: 1, pvpEventBurst: 5 } });
    try {
      const a = await PvpClient.connect(srv.url);
      // Unknown names take from the same bucket; "error" is the name of an emitter's failures.
      for (const name of ['error', 'noSuchEvent', 'error', '__proto__']) a.socket.emit(name, { sid: 'x' });
      a.socket.emit('sendBattleTurn', { sid: 'x', battleTurnData: {} });
      assert.match((await a.next('pvpError')).error, /outside a battle/);
      assert.equal(a.pending('pvpError'), 0);
      a.socket.emit('noSuchEvent');
      assert.equal(await a.next('disconnect'), 'io server disconnect');
      assert.equal((await get(srv.url, 'healthz')).text, 'ok');
    } finally {
      await srv.close();
    }
  });

  it('holds no more than the burst after a long idle time', async () => {
    const clock = new ManualClock(0);
    const srv = await startServer({ clock, settings: { pvpEventsPerSecond: 1, pvpEventBurst: 5 } });
    try {
      const a = await PvpClient.connect(srv.url);
      clock.advance(3600 * 1000);
      // Five events pass (each dropped with a reason), the sixth at the same instant is a flood.
      for (let i = 0; i < 5; i++) {
        a.socket.emit('sendBattleTurn', { sid: 'x', battleTurnData: {} });
        assert.match((await a.next('pvpError')).error, /outside a battle/);
      }
      a.socket.emit('sendBattleTurn', { sid: 'x', battleTurnData: {} });
      assert.equal(await a.next('disconnect'), 'io server disconnect');
    } finally {
      await srv.close();
    }
  });

  it('refuses requests without a session where one is required', async () => {
    const srv = await startServer({ settings: { pvpRequireSession: true } });
    try {
      const a = await PvpClient.connect(srv.url);
      a.requestBattle('NoToken');
      assert.match((await a.next('pvpError')).error, /needs a sessionToken/);
      a.close();
    } finally {
      await srv.close();
    }
  });
});
