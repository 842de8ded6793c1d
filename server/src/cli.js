#!/usr/bin/env node
'use strict';
// Operator commands; they take the same settings as the server (--data-dir, --database-url, ...).
const fs = require('node:fs');
const { parseSettings, settingsHelp, SettingsError } = require('./settings');
const { openStore, BASE_CONTENT_VERSION } = require('./store');
const { publish } = require('./content');
const { inspectSave, SaveError } = require('./saves');
const { DevIdentityProvider, loadDevSecret } = require('./identity/devProvider');
const { systemClock } = require('./clock');
const { createLogger } = require('./log');

const USAGE = `usage: node src/cli.js COMMAND [options] [settings]

commands:
  publish [--dry-run]          check every dataset of the content folder and publish the changed ones
  status                       show the content version and each dataset's version
  push --device ID --file SAVE.json [--profile ID]
  push --device ID --from-profile ID --slot N [--endless] [--profile ID]
                               queue a save for a device (see README: push lifecycle)
  pushes [--device ID] [--all] list pending pushes (--all: delivered, superseded, cancelled too)
  push-cancel ID               cancel a pending push
  dev-token --user ID [--email ADDRESS]
                               print a dev identity token for a test user

settings:
${settingsHelp()}
`;

class UsageError extends Error {}

function options(words, rule) {
  const out = {};
  for (let i = 0; i < words.length; i++) {
    const m = /^--([a-z-]+)$/.exec(words[i]);
    if (!m || !(m[1] in rule)) throw new UsageError(`unknown argument ${words[i]}`);
    if (rule[m[1]] === 'flag') out[m[1]] = true;
    else if (i + 1 < words.length) out[m[1]] = words[++i];
    else throw new UsageError(`--${m[1]} needs a value`);
  }
  return out;
}

const print = (line = '') => process.stdout.write(`${line}\n`);

const commands = {
  async publish(store, settings, words) {
    const opt = options(words, { 'dry-run': 'flag' });
    const r = await publish(store, settings.contentDir, systemClock, { dryRun: Boolean(opt['dry-run']) });
    if (!r.ok) {
      for (const e of r.errors) process.stderr.write(`${e}\n`);
      process.stderr.write(`publish refused: ${r.errors.length} dataset problem(s); nothing was changed\n`);
      return 1;
    }
    if (r.seeded) {
      print(`no content was recorded yet: ${settings.contentDir} ${opt['dry-run'] ? 'would become' : 'is now'} content version ${BASE_CONTENT_VERSION}`);
      return 0;
    }
    const { added, changed, removed } = r.plan;
    for (const [what, list] of [['added', added], ['changed', changed], ['removed', removed]]) {
      for (const d of list) print(`${what}: ${d.name}`);
    }
    if (r.unchanged) print(`nothing changed; content version stays ${r.version}`);
    else if (opt['dry-run']) print(`dry run: would publish content version ${r.version + 1}`);
    else print(`published content version ${r.version}`);
    return 0;
  },

  async status(store, settings, words) {
    options(words, {});
    print(`content version ${await store.contentVersion()}`);
    for (const d of await store.latestDatasets()) print(`${d.name}\t${d.version}${d.removed ? '\t(removed)' : ''}`);
    return 0;
  },

  async push(store, settings, words) {
    const opt = options(words, { device: 'value', file: 'value', profile: 'value', 'from-profile': 'value', slot: 'value', endless: 'flag' });
    if (!opt.device) throw new UsageError('push needs --device');
    let text;
    if (opt.file && !opt['from-profile']) {
      text = fs.readFileSync(opt.file, 'utf8');
    } else if (opt['from-profile'] && opt.slot !== undefined && !opt.file) {
      if (!/^\d{1,6}$/.test(opt.slot)) throw new UsageError('--slot must be a slot number');
      text = await store.saveBody(opt['from-profile'], Number(opt.slot), Boolean(opt.endless));
      if (text === null) throw new UsageError(`profile ${opt['from-profile']} has no ${opt.endless ? 'endless ' : ''}save in slot ${opt.slot}`);
    } else {
      throw new UsageError('push needs either --file or --from-profile with --slot');
    }
    let save;
    try {
      save = inspectSave(text, settings.maxSaveBytes, opt.file || 'the save');
    } catch (e) {
      if (e instanceof SaveError) {
        process.stderr.write(`push refused: ${e.message}\n`);
        return 1;
      }
      throw e;
    }
    let profileId = opt.profile;
    const linked = await store.profilesOfDevice(opt.device);
    if (!profileId) {
      if (linked.length === 0) {
        process.stderr.write(`push refused: device ${opt.device} has never logged in, so no session could receive it\n`);
        return 1;
      }
      if (linked.length > 1) {
        process.stderr.write(`push refused: device ${opt.device} is linked to profiles ${linked.join(', ')}; choose one with --profile\n`);
        return 1;
      }
      [profileId] = linked;
    } else if (!linked.includes(profileId)) {
      process.stderr.write(`push refused: device ${opt.device} is not linked to profile ${profileId}\n`);
      return 1;
    }
    const id = await store.addPush({
      profileId, deviceId: opt.device, saveIndex: save.saveIndex, endless: save.endless,
      body: text, playTime: save.time, now: systemClock.nowMs(),
    });
    print(`push ${id} pending: slot ${save.saveIndex}${save.endless ? ' (endless)' : ''} of profile ${profileId} for device ${opt.device}`);
    return 0;
  },

  async pushes(store, settings, words) {
    const opt = options(words, { device: 'value', all: 'flag' });
    const list = await store.listPushes({ deviceId: opt.device || null, all: Boolean(opt.all) });
    if (!list.length) print('no pushes');
    for (const p of list) {
      const closed = p.closedAt ? ` closed ${new Date(p.closedAt).toISOString()}` : '';
      print(`${p.id}\t${p.state}\tdevice ${p.deviceId}\tprofile ${p.profileId}\tslot ${p.saveIndex}${p.endless ? ' endless' : ''}\tcreated ${new Date(p.createdAt).toISOString()}${closed}`);
    }
    return 0;
  },

  async 'push-cancel'(store, settings, words) {
    if (words.length !== 1 || !/^\d+$/.test(words[0])) throw new UsageError('push-cancel needs one push id');
    if (await store.closePush(Number(words[0]), 'cancelled', systemClock.nowMs())) {
      print(`push ${words[0]} cancelled`);
      return 0;
    }
    process.stderr.write(`push ${words[0]} is not pending\n`);
    return 1;
  },
};

async function devToken(settings, words) {
  const opt = options(words, { user: 'value', email: 'value' });
  if (!opt.user) throw new UsageError('dev-token needs --user');
  const log = createLogger('warn');
  const provider = new DevIdentityProvider({ secret: loadDevSecret(settings, log), ttlSeconds: settings.identityTokenTtl, clock: systemClock });
  print(provider.issue(opt.user, opt.email || '').token);
  return 0;
}

async function main(argv) {
  const { settings, rest } = parseSettings(argv, process.env, { allowUnknown: true });
  const [command, ...words] = rest;
  if (!command || command === 'help' || command === '--help') {
    process.stdout.write(USAGE);
    return command ? 0 : 2;
  }
  if (command === 'dev-token') return devToken(settings, words);
  const fn = commands[command];
  if (!fn) throw new UsageError(`unknown command ${command}`);
  const store = await openStore(settings);
  try {
    return await fn(store, settings, words);
  } finally {
    await store.close();
  }
}

main(process.argv.slice(2)).then(
  (code) => process.exit(code),
  (e) => {
    if (e instanceof UsageError || e instanceof SettingsError) {
      process.stderr.write(`${e.message}\n(node src/cli.js help lists the commands)\n`);
      process.exit(2);
    }
    process.stderr.write(`${e.message}\n`);
    process.exit(1);
  },
);
