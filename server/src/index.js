#!/usr/bin/env node
'use strict';
// Starts the game server: node src/index.js [--port N] [--data-dir D] [--database-url U] [--redis-url U] ...
const { parseSettings, describeSettings, settingsHelp, SettingsError } = require('./settings');
const { createServer } = require('./server');
const { createLogger } = require('./log');

async function main() {
  if (process.argv.includes('--help')) {
    process.stdout.write(`usage: node src/index.js [settings]\n\nsettings:\n${settingsHelp()}\n`);
    return;
  }
  let settings;
  try {
    ({ settings } = parseSettings(process.argv.slice(2)));
  } catch (e) {
    if (e instanceof SettingsError) {
      process.stderr.write(`${e.message}\n`);
      process.exit(2);
    }
    throw e;
  }
  const log = createLogger(settings.logLevel);
  // A fault in one request or connection is logged; it must not end the service for everyone.
  process.on('unhandledRejection', (e) => log.error('server', `unhandled: ${e && e.stack ? e.stack : e}`));
  const server = await createServer(settings, { log });
  const url = await server.start();
  const shown = describeSettings(settings);
  log.info('server', `store: ${settings.databaseUrl ? `postgresql ${shown.databaseUrl}` : `sqlite in ${settings.dataDir}`}; pvp: ${settings.redisUrl ? `shared through redis ${shown.redisUrl}` : 'this process only'}`);
  // Tests and scripts read this line to learn the port.
  process.stdout.write(`listening on ${url}\n`);
  let stopping = false;
  const stop = async (signal) => {
    if (stopping) return;
    stopping = true;
    log.info('server', `${signal}: closing`);
    await server.close();
    process.exit(0);
  };
  process.on('SIGINT', () => stop('SIGINT'));
  process.on('SIGTERM', () => stop('SIGTERM'));
}

main().catch((e) => {
  process.stderr.write(`cannot start the server: ${e.message}\n`);
  process.exit(1);
});
