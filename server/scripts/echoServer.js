'use strict';
// A bare Socket.IO relay with no checks, storage or pairing: the yardstick for the load test.
const http = require('node:http');
const { Server } = require('socket.io');

const httpServer = http.createServer();
const io = new Server(httpServer, { serveClient: false });
io.on('connection', (socket) => {
  socket.on('sendBattleTurn', (payload) => {
    if (payload && typeof payload.sid === 'string') io.to(payload.sid).emit('receiveBattleTurn', { battleTurn: payload.battleTurnData });
  });
});
httpServer.listen(0, '127.0.0.1', () => {
  process.stdout.write(`listening on http://127.0.0.1:${httpServer.address().port}/\n`);
});
process.on('SIGTERM', () => io.close(() => process.exit(0)));
