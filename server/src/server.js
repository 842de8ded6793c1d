'use strict';
const http = require('node:http');
const { Server: SocketServer } = require('socket.io');
const { openStore } = require('./store');
const { seedContentIfEmpty } = require('./content');
const { IdentityVerifier } = require('./identity');
const { DevIdentityProvider, loadDevSecret } = require('./identity/devProvider');
const { Sessions } = require('./sessions');
const { createApp } = require('./http/app');
const { FormWorkers } = require('./http/formWorkers');
const { attachPvp } = require('./pvp');
const { MemoryQueue, RedisQueue } = require('./pvp/queue');
const { systemClock } = require('./clock');
const { createLogger } = require('./log');
const { isLoopbackHost } = require('./settings');

async function connectRedis(url, log) {
  const { createClient } = require('redis');
  const pub = createClient({ url });
  const sub = pub.duplicate();
  for (const [name, c] of [['commands', pub], ['subscriber', sub]]) {
    c.on('error', (e) => log.error('redis', `${name} connection: ${e.message}`));
  }
  await Promise.all([pub.connect(), sub.connect()]);
  return { pub, sub };
}

// Builds the whole server; start() listens, close() lets go of everything it holds.
async function createServer(settings, { clock = systemClock, log = createLogger(settings.logLevel) } = {}) {
  const store = await openStore(settings, log);
  const closers = [() => store.close()];
  try {
    await seedContentIfEmpty(store, settings.contentDir, clock, log);

    const identity = new IdentityVerifier();
    const devOn = settings.devLogin === 'on' || (settings.devLogin === 'auto' && isLoopbackHost(settings.host));
    let devProvider = null;
    if (devOn) {
      devProvider = new DevIdentityProvider({ secret: loadDevSecret(settings, log), ttlSeconds: settings.identityTokenTtl, clock });
      identity.register(devProvider);
      if (!isLoopbackHost(settings.host)) log.warn('identity', 'the dev login is on while listening beyond loopback: anyone can log in as anyone');
      log.info('identity', `dev login on: tokens live ${settings.identityTokenTtl} s; requests with proxy forwarding headers are refused`);
    }
    const sessions = new Sessions(store, clock, settings.sessionTtl);

    // The form workers also store the saves they read, on connections of their own.
    const formWorkers = settings.uploadWorkers > 0
      ? new FormWorkers(settings.uploadWorkers, log, store.dialect === 'sqlite'
        ? { sqliteFile: store.driver.file, synchronous: settings.sqliteSynchronous }
        : { databaseUrl: settings.databaseUrl })
      : null;
    // Closed before the store, so their last commits are in before its final checkpoint.
    if (formWorkers) closers.unshift(() => formWorkers.close());
    const listener = createApp({ store, sessions, identity, devProvider, clock, log, settings, formWorkers });
    const httpServer = http.createServer(listener);
    httpServer.requestTimeout = 30000;
    httpServer.headersTimeout = 10000;
    const io = new SocketServer(httpServer, {
      serveClient: false,
      maxHttpBufferSize: Math.max(settings.maxPvpPayloadBytes, settings.maxTurnBytes) + 16 * 1024,
    });
    closers.unshift(() => new Promise((r) => {
      io.close(() => r());
      httpServer.closeAllConnections();
    }));

    let queue;
    let cluster = false;
    if (settings.redisUrl) {
      const { createShardedAdapter } = require('@socket.io/redis-adapter');
      const redis = await connectRedis(settings.redisUrl, log);
      closers.push(async () => {
        await Promise.allSettled([redis.pub.quit(), redis.sub.quit()]);
      });
      // Sharded pub/sub with a channel per connection: a turn for a player on another process
      // reaches that process alone, instead of every process decoding every turn.
      io.adapter(createShardedAdapter(redis.pub, redis.sub, { channelPrefix: `${settings.redisPrefix}:io`, subscriptionMode: 'dynamic-private' }));
      queue = new RedisQueue(redis.pub, settings.redisPrefix, settings.pvpQueueTtl, {
        holder: require('node:crypto').randomBytes(8).toString('hex'),
        localWaitMs: settings.pvpLocalWaitMs,
      });
      cluster = true;
    } else {
      queue = new MemoryQueue();
    }
    attachPvp(io, { queue, cluster, sessions, store, clock, log, settings });

    let closing = null;
    return {
      io,
      store,
      queue,
      devProvider,
      settings,
      url: null,
      async start() {
        await new Promise((resolve, reject) => {
          httpServer.once('error', reject);
          httpServer.listen(settings.port, settings.host, () => {
            httpServer.off('error', reject);
            resolve();
          });
        });
        const { port } = httpServer.address();
        const host = settings.host.includes(':') ? `[${settings.host}]` : settings.host;
        this.url = `http://${host}:${port}/`;
        this.port = port;
        return this.url;
      },
      close() {
        if (!closing) {
          closing = (async () => {
            for (const c of closers) {
              try {
                await c();
              } catch (e) {
                log.error('server', `while closing: ${e.message}`);
              }
            }
          })();
        }
        return closing;
      },
    };
  } catch (e) {
    for (const c of closers) await Promise.resolve().then(c).catch(() => {});
    throw e;
  }
}

module.exports = { createServer };
