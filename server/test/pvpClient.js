'use strict';
// A Socket.IO client as the game uses it, recording every event the server sends.
const { io } = require('socket.io-client');

class PvpClient {
  constructor(socket) {
    this.socket = socket;
    this.queues = new Map();
    this.waiters = new Map();
    socket.onAny((event, payload) => this.push(event, payload));
    socket.on('disconnect', (reason) => this.push('disconnect', reason));
  }

  static async connect(url, { transports = ['websocket'] } = {}) {
    const socket = io(url, { transports, reconnection: false, forceNew: true, timeout: 5000 });
    await new Promise((resolve, reject) => {
      socket.once('connect', resolve);
      socket.once('connect_error', reject);
    });
    return new PvpClient(socket);
  }

  get id() {
    return this.socket.id;
  }

  push(event, payload) {
    const waiting = this.waiters.get(event);
    if (waiting && waiting.length) waiting.shift()(payload);
    else {
      if (!this.queues.has(event)) this.queues.set(event, []);
      this.queues.get(event).push(payload);
    }
  }

  // The next event of that name, received already or still to come.
  next(event) {
    const queued = this.queues.get(event);
    if (queued && queued.length) return Promise.resolve(queued.shift());
    return new Promise((resolve) => {
      if (!this.waiters.has(event)) this.waiters.set(event, []);
      this.waiters.get(event).push(resolve);
    });
  }

  pending(event) {
    return (this.queues.get(event) || []).length;
  }

  request(name, extra) {
    this.playerData = { name, saveIndex: '0', day: '1800', strength: '30', styles: { '1': { id: '1', level: '2', selected: 'True' } } };
    return { sid: this.id, profileId: `${name}-profile`, profileName: name, playerData: this.playerData, ...extra };
  }

  // As the game sends it: no acknowledgement asked for.
  requestBattle(name, extra = {}) {
    this.socket.emit('requestBattle', this.request(name, extra));
  }

  // The same request, waiting for the server to say what became of it.
  async requestBattleAck(name, extra = {}) {
    return (await this.socket.emitWithAck('requestBattle', this.request(name, extra))).status;
  }

  // Sends an event whose payload is the given JSON text, past the client's own encoder
  // (which recurses, so it could not encode the deep payloads the server must survive).
  emitRaw(event, payloadText) {
    this.socket.io.engine.send(`2[${JSON.stringify(event)},${payloadText}]`);
  }

  sendTurn(to, battleTurnData) {
    this.socket.emit('sendBattleTurn', { sid: to, battleTurnData });
  }

  close() {
    this.socket.close();
  }
}

// Turn records as the battle sends them: scalars as strings, rolls in lists.
function turnRecord(i, side) {
  const t = {
    turn: String(i), side: String(side), cellIndex: String(i % 9),
    hitrateRand: [String((i * 37) % 100), '5'], dodgeRand: [String((i * 53) % 100)],
    note: '第' + i + '回合',
  };
  if (i === 0) t.board = ['0', '1', '2', '1', '0', '2', '2', '1', '0'];
  return t;
}

// JSON text of `depth` arrays, one inside the other.
const nested = (depth) => `${'['.repeat(depth)}${']'.repeat(depth)}`;

module.exports = { PvpClient, turnRecord, nested };
