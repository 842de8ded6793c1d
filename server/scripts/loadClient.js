'use strict';
// One load-generating process, driven by scripts/loadtest.js over IPC. It prepares its share
// of the clients (logins or PvP pairs), reports "ready", runs on "go" and reports latencies.
// Bodies are encoded once, so the generator spends its time sending.
const http = require('node:http');
const WebSocket = require('ws');

const now = () => Number(process.hrtime.bigint()) / 1e6;
const agent = new http.Agent({ keepAlive: true, maxSockets: 1024 });

function request(url, method, body) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, {
      method,
      agent,
      headers: body ? { 'content-type': 'application/x-www-form-urlencoded', 'content-length': body.length } : {},
    }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const text = Buffer.concat(chunks).toString('utf8');
        if (res.statusCode !== 200) reject(new Error(`${method} ${url}: ${res.statusCode} ${text}`));
        else resolve(text);
      });
    });
    req.on('error', reject);
    req.end(body);
  });
}

const form = (fields) => Buffer.from(new URLSearchParams(fields).toString());

// Each client logs in on its server, then uploads the job's saves in turn.
async function prepareUploads({ servers, first, count, saves }) {
  const encoded = saves.map((s) => encodeURIComponent(s));
  const clients = [];
  await Promise.all(Array.from({ length: count }, async (_, k) => {
    const c = first + k;
    const base = servers[c % servers.length];
    const user = `load-${c}`;
    const device = `load-device-${c}`;
    const login = JSON.parse(await request(`${base}dev/login?user=${user}`, 'GET'));
    const profile = JSON.parse(await request(`${base}profiles`, 'POST', form({ device_id: device, facebook_id: user, email: '', identityToken: login.identityToken })));
    const head = `device_id=${device}&profile_id=${profile._id}&json=`;
    const tail = `&sessionToken=${profile.sessionToken}`;
    clients[k] = { url: `${base}players`, bodies: encoded.map((e) => Buffer.from(head + e + tail)) };
    // Every slot is filled twice before the measurement, so each measured upload overwrites a
    // save that has a previous copy: the steady state, the same for every server and count of processes.
    for (let i = 0; i < 2 * saves.length; i++) await request(clients[k].url, 'POST', clients[k].bodies[i % saves.length]);
  }));
  return clients;
}

// With a deadline every client (every pair below) keeps going until it passes, else it stops
// after its count: a fixed time keeps every client busy to the end, so no slower few (a pair
// across processes, a process that got less of the cores) are left running alone at the end.
const more = (i, count, deadline) => (deadline ? now() < deadline : i < count);

async function runUploads(clients, perClient, deadline) {
  const latencies = [];
  await Promise.all(clients.map(async (c) => {
    for (let i = 0; more(i, perClient, deadline); i++) {
      const started = now();
      await request(c.url, 'POST', c.bodies[i % c.bodies.length]);
      latencies.push(now() - started);
    }
  }));
  return latencies;
}

// A Socket.IO client reduced to what the load test sends: Engine.IO 4 over WebSocket, the
// default namespace, events and acknowledgements as text frames. The frames are the ones the
// socket.io-client package sends, so the server does the same work, but a turn is written as
// a ready string and a received one is not decoded: the generator stays light enough that the
// server is what limits, with one process or several.
class RawSocket {
  constructor(ws) {
    this.ws = ws;
    this.id = '';
    this.handlers = new Map();
    this.acks = new Map();
    this.nextAck = 0;
    this.onTurn = null;
    ws.on('message', (data) => this.frame(data.toString()));
  }

  frame(text) {
    if (text === '2') {
      this.ws.send('3');
      return;
    }
    if (text.startsWith('42["receiveBattleTurn"') && this.onTurn) {
      this.onTurn();
      return;
    }
    const m = /^4([23])(\d*)(.*)$/s.exec(text);
    if (!m) return;
    const body = JSON.parse(m[3]);
    if (m[1] === '3') {
      const ack = this.acks.get(Number(m[2]));
      this.acks.delete(Number(m[2]));
      if (ack) ack(body[0]);
      return;
    }
    const handler = this.handlers.get(body[0]);
    if (handler) {
      this.handlers.delete(body[0]);
      handler(body[1]);
    }
  }

  once(event, fn) {
    this.handlers.set(event, fn);
  }

  emitWithAck(event, payload) {
    const id = this.nextAck++;
    return new Promise((resolve) => {
      this.acks.set(id, resolve);
      this.ws.send(`42${id}${JSON.stringify([event, payload])}`);
    });
  }

  send(frame) {
    this.ws.send(frame);
  }

  close() {
    this.ws.close();
  }
}

const connect = (url) => new Promise((resolve, reject) => {
  const ws = new WebSocket(`${url.replace(/^http/, 'ws')}socket.io/?EIO=4&transport=websocket`, { perMessageDeflate: false });
  ws.once('error', reject);
  ws.once('message', (open) => {
    if (!String(open).startsWith('0')) {
      reject(new Error(`unexpected Engine.IO greeting ${String(open).slice(0, 40)}`));
      return;
    }
    ws.once('message', (connected) => {
      const m = /^40(.*)$/s.exec(String(connected));
      if (!m) {
        reject(new Error(`namespace refused: ${String(connected).slice(0, 80)}`));
        return;
      }
      const s = new RawSocket(ws);
      s.id = JSON.parse(m[1]).sid;
      resolve(s);
    });
    ws.send('40');
  });
});

// Pairs through the game server's matchmaking, or by hand on the bare relay. The job's
// connections are spread over its servers as a balancer would; with matchmaking they all ask
// at once and the server decides who plays whom (and on which process pairs form).
async function preparePairs({ servers, first, count, matchmaking, across }) {
  if (across) return preparePairsAcross(servers, first, count);
  const sockets = await Promise.all(Array.from({ length: 2 * count }, (_, k) => connect(servers[(2 * first + k) % servers.length])));
  const serverOf = new Map(sockets.map((s, k) => [s.id, (2 * first + k) % servers.length]));
  if (!matchmaking) {
    const pairs = [];
    for (let k = 0; k < sockets.length; k += 2) pairs.push([sockets[k], sockets[k + 1]]);
    return { pairs, local: pairs.length };
  }
  const starts = sockets.map((s) => new Promise((r) => s.once('startBattle', r)));
  const data = { name: 'load', day: '1800' };
  await Promise.all(sockets.map((s, k) => s.emitWithAck('requestBattle', { sid: s.id, profileId: '', profileName: `P${first}-${k}`, playerData: data })));
  const started = await Promise.all(starts);
  const byId = new Map(sockets.map((s) => [s.id, s]));
  const pairs = [];
  let local = 0;
  sockets.forEach((s, k) => {
    if (started[k].isGuest) return;
    pairs.push([s, byId.get(started[k].opponentSid)]);
    if (serverOf.get(s.id) === serverOf.get(started[k].opponentSid)) local++;
  });
  return { pairs, local };
}

// One pair at a time, its two sides on neighbouring servers: with oldest-first matchmaking
// every pair then plays across processes.
async function preparePairsAcross(servers, first, count) {
  const pairs = [];
  let local = 0;
  for (let p = first; p < first + count; p++) {
    const [a, b] = await Promise.all([connect(servers[p % servers.length]), connect(servers[(p + 1) % servers.length])]);
    const started = Promise.all([a, b].map((s) => new Promise((r) => s.once('startBattle', r))));
    const data = { name: 'load', day: '1800' };
    await a.emitWithAck('requestBattle', { sid: a.id, profileId: '', profileName: `A${p}`, playerData: data });
    await b.emitWithAck('requestBattle', { sid: b.id, profileId: '', profileName: `B${p}`, playerData: data });
    const [sa] = await started;
    if (sa.opponentSid !== b.id) throw new Error('a pair formed with someone else');
    if (servers.length === 1) local++;
    pairs.push([a, b]);
  }
  return { pairs, local };
}

// Every pair plays its round trips at once: A sends a turn, B answers on receipt.
async function runTurns(pairs, turns, deadline) {
  const latencies = [];
  const turn = (sid, i, side) => `42${JSON.stringify(['sendBattleTurn', { sid, battleTurnData: { turn: String(i), side, cellIndex: String(i % 9), hitrateRand: ['12', '5'], dodgeRand: ['40'] } }])}`;
  await Promise.all(pairs.map(([a, b]) => new Promise((resolve) => {
    let i = 0;
    let sentAt = 0;
    // B answers every turn with one of its own; A's turns count up.
    const answers = Array.from({ length: 9 }, (_, k) => turn(a.id, k, '1'));
    let answered = 0;
    b.onTurn = () => b.send(answers[answered++ % 9]);
    const send = () => {
      sentAt = now();
      a.send(turn(b.id, i, '0'));
    };
    a.onTurn = () => {
      latencies.push(now() - sentAt);
      if (more(++i, turns, deadline)) send();
      else resolve();
    };
    send();
  })));
  return latencies;
}

// Prepared jobs by id: several can stand ready at once (the relays measured in turn, each
// several times on the same connections), each run on "go" until "release".
const prepared = new Map();
function release(id) {
  const p = prepared.get(id);
  prepared.delete(id);
  if (p && p.job.kind === 'turns') {
    for (const [a, b] of p.state.pairs) {
      a.close();
      b.close();
    }
  }
}

process.on('message', async (msg) => {
  try {
    if (msg.type === 'prepare') {
      const job = msg.job;
      const state = job.kind === 'uploads' ? await prepareUploads(job) : await preparePairs(job);
      prepared.set(msg.id, { job, state });
      process.send({ type: 'ready', local: job.kind === 'uploads' ? 0 : state.local });
    } else if (msg.type === 'go') {
      // The jobs named run at the same time.
      const startCpu = process.cpuUsage();
      const results = await Promise.all(msg.ids.map(async (id) => {
        const { job, state } = prepared.get(id);
        const deadline = job.seconds ? now() + job.seconds * 1000 : 0;
        return { latencies: job.kind === 'uploads' ? await runUploads(state, job.perClient, deadline) : await runTurns(state.pairs, job.turns, deadline) };
      }));
      const cpu = process.cpuUsage(startCpu);
      if (!msg.keep) msg.ids.forEach(release);
      process.send({ type: 'done', results, cpuMs: (cpu.user + cpu.system) / 1000 });
    } else if (msg.type === 'release') {
      release(msg.id);
      process.send({ type: 'released' });
    } else if (msg.type === 'exit') {
      agent.destroy();
      process.exit(0);
    }
  } catch (e) {
    process.send({ type: 'failed', error: e.message });
  }
});
