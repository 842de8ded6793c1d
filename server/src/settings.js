'use strict';
const path = require('node:path');

const SERVER_ROOT = path.resolve(__dirname, '..');
const REPO_ROOT = path.resolve(SERVER_ROOT, '..');

// Every setting: its default, its kind, and what it means. A setting comes from the command
// line (--kebab-name), else from the environment (TAMARIND_UPPER_SNAKE), else the default.
const SETTINGS = {
  host: { def: '127.0.0.1', kind: 'string', help: 'address to listen on' },
  port: { def: 8470, kind: 'port', help: 'TCP port (0 picks a free one)' },
  dataDir: { def: path.join(SERVER_ROOT, 'data'), kind: 'path', help: 'folder of the SQLite store and the generated identity secret' },
  contentDir: { def: path.join(REPO_ROOT, 'content', 'Data'), kind: 'path', help: 'folder of the datasets (*.json) that publish reads' },
  databaseUrl: { def: '', kind: 'string', secret: true, help: 'postgres://... URL; empty = SQLite in the data folder' },
  sqliteSynchronous: { def: 'normal', kind: 'enum', values: ['normal', 'full'], help: 'SQLite: normal = an answered write survives a killed process, full = also a power loss (a disk sync per commit)' },
  redisUrl: { def: '', kind: 'string', secret: true, help: 'redis://... URL; set it to pair and relay PvP across processes' },
  redisPrefix: { def: 'tamarind', kind: 'string', help: 'prefix of every Redis key and channel' },
  devLogin: { def: 'auto', kind: 'enum', values: ['auto', 'on', 'off'], help: 'development identity provider: auto = on only when listening on loopback' },
  identitySecretFile: { def: '', kind: 'path', help: 'file holding the dev identity signing secret (default: DATA_DIR/identity-secret, generated at first start)' },
  identityTokenTtl: { def: 3600, kind: 'int', min: 60, max: 86400, help: 'seconds a dev identity token stays valid (at most a day)' },
  sessionTtl: { def: 30 * 86400, kind: 'int', min: 60, help: 'seconds a session token stays valid' },
  maxBodyBytes: { def: 4 * 1024 * 1024, kind: 'int', min: 1024, help: 'largest accepted HTTP request body (form-encoded)' },
  maxSaveBytes: { def: 1024 * 1024, kind: 'int', min: 256, help: 'largest accepted save text (UTF-8 bytes)' },
  uploadWorkers: { def: 2, kind: 'int', min: 0, max: 32, help: 'threads that decode and check save uploads beside the main one (0 = on the main thread); on PostgreSQL they also store them' },
  maxSavesPerProfile: { def: 1000, kind: 'int', min: 1, help: 'most saves (normal and endless counted apart) one profile may hold' },
  maxProfileSaveBytes: { def: 64 * 1024 * 1024, kind: 'int', min: 1024, help: 'most bytes the saves of one profile and their previous copies may take together' },
  httpRequestsPerMinute: { def: 600, kind: 'int', min: 1, help: 'HTTP requests one address may make a minute (per process); more get 429' },
  trustProxy: { def: '', kind: 'string', help: "Express 'trust proxy' value (e.g. loopback or 1) when a reverse proxy sets X-Forwarded-For; empty = the peer address is the client" },
  maxPvpPayloadBytes: { def: 256 * 1024, kind: 'int', min: 1024, help: 'largest accepted requestBattle payload' },
  maxTurnBytes: { def: 32 * 1024, kind: 'int', min: 256, help: 'largest accepted sendBattleTurn payload' },
  pvpEventsPerSecond: { def: 10, kind: 'int', min: 1, help: 'sustained Socket.IO events a connection may send per second' },
  pvpEventBurst: { def: 40, kind: 'int', min: 1, help: 'events a connection may send at once before the rate applies' },
  pvpLocalWaitMs: { def: 1000, kind: 'int', min: 0, max: 60000, help: 'milliseconds a PvP request waits for a partner on its own process before taking one held by another (several processes only)' },
  pvpQueueTtl: { def: 6 * 3600, kind: 'int', min: 60, help: 'seconds a waiting PvP request stays in the shared queue' },
  pvpRequireSession: { def: false, kind: 'bool', help: 'refuse requestBattle without a valid sessionToken' },
  logLevel: { def: 'info', kind: 'enum', values: ['debug', 'info', 'warn', 'error', 'silent'], help: 'log level' },
};

const kebab = (name) => name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);
const envName = (name) => `TAMARIND_${name.replace(/[A-Z]/g, (c) => `_${c}`).toUpperCase()}`;

class SettingsError extends Error {}

function convert(name, rule, raw) {
  const where = `setting ${name} (--${kebab(name)} / ${envName(name)})`;
  switch (rule.kind) {
    case 'string':
      return String(raw);
    case 'path':
      return raw === '' ? '' : path.resolve(String(raw));
    case 'int':
    case 'port': {
      if (!/^\d{1,10}$/.test(String(raw))) throw new SettingsError(`${where}: "${raw}" is not a whole number`);
      const n = Number(raw);
      if (rule.kind === 'port' && n > 65535) throw new SettingsError(`${where}: ${n} is not a port`);
      if (rule.min !== undefined && n < rule.min) throw new SettingsError(`${where}: ${n} is below ${rule.min}`);
      if (rule.max !== undefined && n > rule.max) throw new SettingsError(`${where}: ${n} is above ${rule.max}`);
      return n;
    }
    case 'bool': {
      const v = String(raw).toLowerCase();
      if (['1', 'true', 'on', 'yes'].includes(v)) return true;
      if (['0', 'false', 'off', 'no', ''].includes(v)) return false;
      throw new SettingsError(`${where}: "${raw}" is not on/off`);
    }
    case 'enum':
      if (!rule.values.includes(String(raw))) throw new SettingsError(`${where}: "${raw}" is not one of ${rule.values.join(', ')}`);
      return String(raw);
    default:
      throw new Error(`bad setting kind ${rule.kind}`);
  }
}

// Splits argv into settings flags and the rest (positional words and unknown flags).
function parseSettings(argv = [], env = process.env, { allowUnknown = false } = {}) {
  const byFlag = new Map(Object.keys(SETTINGS).map((n) => [kebab(n), n]));
  const given = {};
  const rest = [];
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    const m = /^--([a-z-]+)(?:=(.*))?$/.exec(arg);
    const name = m && byFlag.get(m[1]);
    if (!name) {
      if (!allowUnknown && arg.startsWith('--')) throw new SettingsError(`unknown option ${arg}`);
      rest.push(arg);
      continue;
    }
    let value = m[2];
    if (value === undefined) {
      if (SETTINGS[name].kind === 'bool' && (i + 1 >= argv.length || argv[i + 1].startsWith('--'))) value = 'on';
      else if (i + 1 < argv.length) value = argv[++i];
      else throw new SettingsError(`option --${m[1]} needs a value`);
    }
    given[name] = value;
  }
  const settings = {};
  for (const [name, rule] of Object.entries(SETTINGS)) {
    let raw = given[name];
    if (raw === undefined) raw = env[envName(name)];
    settings[name] = raw === undefined ? rule.def : convert(name, rule, raw);
  }
  if (!settings.identitySecretFile) settings.identitySecretFile = path.join(settings.dataDir, 'identity-secret');
  // The signing secret only ever comes from the environment or a file, never from argv (visible to ps).
  settings.identitySecret = env.TAMARIND_IDENTITY_SECRET || '';
  return { settings, rest };
}

function isLoopbackHost(host) {
  return host === 'localhost' || host === '::1' || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host);
}

// Settings as they may be shown: URLs without their credentials, no secrets.
function describeSettings(settings) {
  const shown = {};
  for (const name of Object.keys(SETTINGS)) {
    let v = settings[name];
    if (SETTINGS[name].secret && v) {
      try {
        const u = new URL(v);
        if (u.password) u.password = '***';
        v = u.toString();
      } catch {
        v = '(set)';
      }
    }
    shown[name] = v;
  }
  return shown;
}

function settingsHelp() {
  return Object.entries(SETTINGS)
    .map(([n, s]) => `  --${kebab(n)} (${envName(n)}) default ${JSON.stringify(s.def)}\n      ${s.help}`)
    .join('\n');
}

module.exports = { parseSettings, describeSettings, settingsHelp, isLoopbackHost, SettingsError, SETTINGS, SERVER_ROOT, REPO_ROOT, envName };
