'use strict';
const { checkPayload } = require('./payload');

// A connection may send `burst` events at once and `rate` per second after that.
class TokenBucket {
  constructor(rate, burst, clock) {
    this.rate = rate;
    this.burst = burst;
    this.clock = clock;
    this.tokens = burst;
    this.at = clock.nowMs();
  }

  take() {
    const now = this.clock.nowMs();
    this.tokens = Math.min(this.burst, this.tokens + ((now - this.at) / 1000) * this.rate);
    this.at = now;
    if (this.tokens < 1) return false;
    this.tokens -= 1;
    return true;
  }
}

const isObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const CONTROL = /[\u0000-\u001F\u007F]/;

// PvP over Socket.IO: "requestBattle" queues a connection, two queued connections are paired
// and each gets "startBattle"; "sendBattleTurn" is relayed to the paired peer only. The server
// always uses the connection's own id and never trusts a "sid" for anything but the peer check.
function attachPvp(io, { queue, cluster, sessions, store, clock, log, settings }) {
  const sockets = io.of('/').sockets;
  const local = (sid) => sockets.get(sid);
  // Of each paired connection, the way to its peer (made once per battle).
  const relays = new WeakMap();
  const describe = (socket) => `connection ${socket.id}`;

  function reject(socket, reason) {
    log.info('pvp', `${describe(socket)}: ${reason}`);
    socket.emit('pvpError', { error: reason });
  }

  function startBattle(socket, peer, isGuest) {
    socket.emit('startBattle', {
      opponentData: peer.playerData,
      opponentSid: peer.sid,
      isGuest,
      opponentProfileName: peer.profileName,
    });
    socket.data.state = 'paired';
    socket.data.peer = peer.sid;
    // A connection stays on the process it came to: a peer here is reached through this
    // process's adapter alone (which encodes the WebSocket frame once), one held by another
    // process through the cluster adapter, for the whole battle.
    relays.set(socket, local(peer.sid) ? io.local.to(peer.sid) : io.to(peer.sid));
  }

  // The waiting side of a pair accepts the newcomer, if it is still waiting here. It is the
  // host, unless the newcomer is the one that waited longer (a retry, below).
  function acceptOffer(target, newcomer, targetIsGuest) {
    const socket = local(target);
    if (!socket || !['waiting', 'matching'].includes(socket.data.state)) return false;
    startBattle(socket, newcomer, targetIsGuest);
    return true;
  }

  if (cluster) {
    io.on('pvp:offer', (data, ack) => {
      if (typeof ack !== 'function') return;
      let accepted = false;
      try {
        accepted = Boolean(data && acceptOffer(data.target, data.newcomer, data.targetIsGuest === true));
      } catch (e) {
        log.error('pvp', `accepting a partner from another process failed: ${e.stack || e.message}`);
      }
      ack(accepted);
    });
  }

  async function offer(waiting, newcomer, targetIsGuest) {
    if (local(waiting.sid)) return acceptOffer(waiting.sid, newcomer, targetIsGuest);
    if (!cluster) return false;
    try {
      const replies = await io.serverSideEmitWithAck('pvp:offer', { target: waiting.sid, newcomer, targetIsGuest });
      return replies.some((r) => r === true);
    } catch (e) {
      // Not every process answered in time; the waiting side may have been paired, so end it.
      log.warn('pvp', `pairing with ${waiting.sid} got no answer (${e.message}); dropping that request`);
      io.in(waiting.sid).disconnectSockets(true);
      return false;
    }
  }

  async function entryFor(socket, payload) {
    if (!isObject(payload)) return reject(socket, 'requestBattle needs a JSON object');
    if (!isObject(payload.playerData)) return reject(socket, 'requestBattle.playerData must be a JSON object');
    let { profileName = '', profileId = '' } = payload;
    if (typeof payload.sessionToken === 'string' && payload.sessionToken !== '') {
      const session = await sessions.find(payload.sessionToken);
      if (!session) return reject(socket, 'requestBattle.sessionToken is unknown or has expired');
      const profile = await store.profileView(session.profileId);
      profileId = session.profileId;
      profileName = profile ? profile.name : '';
    } else if (settings.pvpRequireSession) {
      return reject(socket, 'requestBattle needs a sessionToken on this server');
    }
    if (typeof profileName !== 'string' || profileName.length > 64 || CONTROL.test(profileName)) {
      return reject(socket, 'requestBattle.profileName must be text of at most 64 characters');
    }
    if (typeof profileId !== 'string' || profileId.length > 64) return reject(socket, 'requestBattle.profileId must be text of at most 64 characters');
    return { sid: socket.id, profileId, profileName, playerData: payload.playerData };
  }

  // Returns what became of the request; a client that asks for a Socket.IO acknowledgement
  // gets it as { status: 'waiting' | 'paired' | 'ignored' | 'rejected' }.
  async function onRequestBattle(socket, payload) {
    if (socket.data.state !== 'idle') {
      log.info('pvp', `${describe(socket)}: requestBattle ignored while ${socket.data.state}`);
      return 'ignored';
    }
    socket.data.state = 'matching';
    const entry = await entryFor(socket, payload);
    if (!entry) {
      socket.data.state = 'idle';
      return 'rejected';
    }
    return pairOrWait(socket, entry, false);
  }

  // A request waiting here for a partner on this process looks again, now taking one held
  // anywhere, once it has waited the local wait.
  function retryLater(socket, entry) {
    if (!cluster || !settings.pvpLocalWaitMs) return;
    clearTimeout(socket.data.retry);
    socket.data.retry = setTimeout(async () => {
      if (socket.data.state !== 'waiting') return;
      socket.data.state = 'matching';
      try {
        await pairOrWait(socket, entry, true);
      } catch (e) {
        log.error('pvp', `${describe(socket)}: looking again for a partner failed: ${e.stack || e.message}`);
        if (socket.data.state === 'matching') socket.data.state = 'waiting';
      }
    }, settings.pvpLocalWaitMs + 50);
  }

  async function pairOrWait(socket, entry, retry) {
    for (;;) {
      const waiting = await queue.matchOrEnqueue(entry, { retry });
      if (waiting === 'taken') {
        // Another process paired this request meanwhile.
        return socket.data.state;
      }
      if (!waiting) {
        if (socket.disconnected) await queue.remove(socket.id);
        else if (socket.data.state === 'matching') {
          socket.data.state = 'waiting';
          retryLater(socket, entry);
        }
        return socket.data.state;
      }
      if (socket.disconnected) {
        await queue.putBack(waiting);
        return 'ignored';
      }
      let accepted;
      try {
        accepted = await offer(waiting, entry, retry);
      } catch (e) {
        // The waiting side keeps its place; only this request fails.
        await queue.putBack(waiting);
        throw e;
      }
      if (accepted) {
        if (socket.disconnected) io.in(waiting.sid).disconnectSockets(true);
        else startBattle(socket, waiting, !retry);
        log.info('pvp', retry ? `paired ${socket.id} (host) with ${waiting.sid} (guest)` : `paired ${waiting.sid} (host) with ${socket.id} (guest)`);
        return 'paired';
      }
      log.info('pvp', `waiting request ${waiting.sid} is gone; trying the next`);
    }
  }

  function onSendBattleTurn(socket, payload) {
    if (socket.data.state !== 'paired') return reject(socket, 'sendBattleTurn outside a battle dropped');
    const peer = socket.data.peer;
    if (!isObject(payload) || payload.sid !== peer) {
      return reject(socket, 'sendBattleTurn dropped: "sid" is not the paired opponent');
    }
    if (!isObject(payload.battleTurnData)) return reject(socket, 'sendBattleTurn.battleTurnData must be a JSON object');
    relays.get(socket).emit('receiveBattleTurn', { battleTurn: payload.battleTurnData });
    return 'relayed';
  }

  function onDisconnect(socket, reason) {
    const { state, peer } = socket.data;
    clearTimeout(socket.data.retry);
    socket.data.state = 'gone';
    if (state === 'waiting' || state === 'matching') {
      queue.remove(socket.id).catch((e) => log.error('pvp', `cannot remove ${socket.id} from the queue: ${e.message}`));
    } else {
      queue.forget(socket.id);
      if (state === 'paired' && peer) {
        // The peer learns through its own disconnect, the path its client already handles.
        io.in(peer).disconnectSockets(true);
        log.info('pvp', `${describe(socket)} left (${reason}); ended its opponent ${peer}`);
      }
    }
  }

  // Answers an acknowledgement if the client asked for one.
  function answer(ack, status, error) {
    if (typeof ack === 'function') ack(error ? { status, error } : { status });
  }

  function failed(socket, event, ack, e) {
    log.error('pvp', `${describe(socket)}: ${event} failed: ${e && e.stack ? e.stack : e}`);
    if (socket.data.state === 'matching') socket.data.state = 'idle';
    const error = `${event} failed on the server; try again`;
    socket.emit('pvpError', { error });
    answer(ack, 'rejected', error);
  }

  function requestBattle(socket, payload, ack) {
    onRequestBattle(socket, payload).then((status) => answer(ack, status || 'rejected'), (e) => failed(socket, 'requestBattle', ack, e));
  }

  function sendBattleTurn(socket, payload, ack) {
    const status = onSendBattleTurn(socket, payload);
    if (typeof ack === 'function') answer(ack, status || 'rejected');
  }

  const handlers = new Map([
    ['requestBattle', { run: requestBattle, cap: settings.maxPvpPayloadBytes }],
    ['sendBattleTurn', { run: sendBattleTurn, cap: settings.maxTurnBytes }],
  ]);

  io.on('connection', (socket) => {
    socket.data.state = 'idle';
    socket.data.peer = null;
    const bucket = new TokenBucket(settings.pvpEventsPerSecond, settings.pvpEventBurst, clock);

    // One socket middleware sees every event the client sends, known or not, and runs the
    // flood limit, the payload check and then the handler, so nothing oversized or too deep is
    // queued, stored or encoded. It never calls `next`: the event is handled here once, and
    // Socket.IO neither defers it a tick nor emits it to listeners (there are none). `args` is
    // the event as sent: its name, the payload, the acknowledgement (when asked for) last.
    socket.use(function onEvent(args) {
      // Packets already decoded when the connection was closed still arrive here.
      if (!socket.connected) return;
      const event = args[0];
      // Decoded JSON holds no functions: a function is the acknowledgement, always last.
      const last = args[args.length - 1];
      const ack = typeof last === 'function' ? last : undefined;
      const payload = args[1] === ack ? undefined : args[1];
      try {
        if (!bucket.take()) {
          log.warn('pvp', `${describe(socket)} sent more than ${settings.pvpEventsPerSecond} events a second; disconnected`);
          socket.disconnect(true);
          return;
        }
        const handler = handlers.get(event);
        if (handler === undefined) {
          log.debug('pvp', `${describe(socket)}: unknown event dropped`);
          return;
        }
        const refused = checkPayload(payload, handler.cap);
        if (refused) {
          const error = `${event} dropped: ${refused}`;
          reject(socket, error);
          answer(ack, 'rejected', error);
          return;
        }
        handler.run(socket, payload, ack);
      } catch (e) {
        // No error of one connection's event may escape into Socket.IO and end the process.
        failed(socket, event, ack, e);
      }
    });
    socket.on('disconnect', (reason) => {
      try {
        onDisconnect(socket, reason);
      } catch (e) {
        log.error('pvp', `${describe(socket)}: disconnect handling failed: ${e.stack || e.message}`);
      }
    });
  });
}

module.exports = { attachPvp, TokenBucket };
