'use strict';
// The reference JavaScript client's emit rate against the same echo server:
//   node socketio_reference_client.js URL EVENTS
// Emits EVENTS "echo"-less events ("tick") and waits until the server counted
// them all; prints "events_per_second N".
const path = require('path');
const { io } = require(path.join(__dirname, '..', 'server', 'node_modules', 'socket.io-client'));
const [url, count] = [process.argv[2], Number(process.argv[3] || 10000)];
const payload = { side: '1', cellIndex: '5', hitrateRand: '37', dodgeRand: '81', note: '今日打到第五回合' };
const socket = io(url, { transports: ['websocket'], reconnection: false });
socket.on('connect', () => {
  const start = process.hrtime.bigint();
  for (let i = 0; i < count; i++) socket.emit('tick', payload);
  socket.emit('count');
  socket.on('count', ({ received }) => {
    if (received < count + 1) return socket.emit('count');
    const seconds = Number(process.hrtime.bigint() - start) / 1e9;
    console.log(`events_per_second ${Math.round(count / seconds)}`);
    socket.close();
  });
});
socket.on('connect_error', (e) => { console.error(e.message); process.exit(1); });
