'use strict';
const { systemClock } = require('./clock');

const LEVELS = { debug: 10, info: 20, warn: 30, error: 40, silent: 100 };

// Plain line logger. Callers never pass tokens, secrets or save bodies here.
function createLogger(level = 'info', { clock = systemClock, out = process.stdout, err = process.stderr } = {}) {
  const threshold = LEVELS[level];
  if (threshold === undefined) throw new Error(`unknown log level "${level}" (use ${Object.keys(LEVELS).join(', ')})`);
  const write = (name, stream) => (area, message) => {
    if (LEVELS[name] < threshold) return;
    stream.write(`${new Date(clock.nowMs()).toISOString()} ${name} [${area}] ${message}\n`);
  };
  return {
    debug: write('debug', out),
    info: write('info', out),
    warn: write('warn', err),
    error: write('error', err),
  };
}

module.exports = { createLogger, LEVELS };
