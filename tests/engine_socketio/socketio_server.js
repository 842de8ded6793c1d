'use strict';
// A bare socket.io server for the client's tests, on a free loopback port.
//   node socketio_server.js [--tls CERT KEY] [--max-bytes N] [--ping MS] [--silent]
// Prints "listening on URL" once it accepts connections. Events:
//   "echo" (payload) -> "echo" (the same payload)
//   "kick"           -> the server disconnects the socket
//   "drop"           -> the server closes the transport (as a lost network would)
//   "count"          -> "count" { received: events received on this socket }
// --silent answers the handshake and then never pings (a peer gone quiet).
const path = require('path');
const fs = require('fs');
const modules = path.join(__dirname, '..', '..', 'server', 'node_modules');
const { Server } = require(path.join(modules, 'socket.io'));
const { WebSocketServer } = require(path.join(modules, 'ws'));

const args = process.argv.slice(2);
const option = (name, count = 1) => {
  const i = args.indexOf(name);
  return i < 0 ? null : args.slice(i + 1, i + 1 + count);
};
const tls = option('--tls', 2);
const maxBytes = option('--max-bytes');
const ping = option('--ping');

const server = tls
  ? require('https').createServer({ cert: fs.readFileSync(tls[0]), key: fs.readFileSync(tls[1]) })
  : require('http').createServer();

if (args.includes('--silent')) {
  const wss = new WebSocketServer({ server, path: '/socket.io/' });
  wss.on('connection', (ws) => {
    ws.send('0' + JSON.stringify({ sid: 'quiet', upgrades: [], pingInterval: 300, pingTimeout: 200, maxPayload: 1e6 }));
    ws.on('message', (data) => {
      if (String(data) === '40') ws.send('40{"sid":"quiet-session"}');
    });
  });
} else {
  const io = new Server(server, {
    transports: ['websocket'],
    maxHttpBufferSize: maxBytes ? Number(maxBytes[0]) : 1e6,
    pingInterval: ping ? Number(ping[0]) : 25000,
    pingTimeout: ping ? Number(ping[0]) : 20000,
  });
  io.on('connection', (socket) => {
    let received = 0;
    socket.onAny(() => { received++; });
    socket.on('echo', (payload) => socket.emit('echo', payload));
    socket.on('kick', () => socket.disconnect(true));
    socket.on('drop', () => socket.conn.close());
    socket.on('count', () => socket.emit('count', { received }));
  });
}

server.listen(0, '127.0.0.1', () => {
  const { port } = server.address();
  console.log(`listening on ${tls ? 'https' : 'http'}://127.0.0.1:${port}`);
});
process.on('SIGTERM', () => process.exit(0));
