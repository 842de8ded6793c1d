'use strict';
const { describe, it } = require('node:test');
const assert = require('node:assert/strict');
const { execFile } = require('node:child_process');
const path = require('node:path');
const { once } = require('node:events');
const { parseSettings, describeSettings, SettingsError } = require('../src/settings');
const { spawnServer, tempDir, contentFixture, get } = require('./helpers');
const { PvpClient } = require('./pvpClient');

describe('settings', () => {
  it('takes a flag over the environment over the default', () => {
    const env = { TAMARIND_PORT: '9001', TAMARIND_LOG_LEVEL: 'warn', TAMARIND_PVP_REQUIRE_SESSION: 'on' };
    const { settings } = parseSettings(['--port', '9002'], env);
    assert.equal(settings.port, 9002);
    assert.equal(settings.logLevel, 'warn');
    assert.equal(settings.pvpRequireSession, true);
    assert.equal(settings.host, '127.0.0.1');
    assert.equal(parseSettings(['--port=0'], {}).settings.port, 0);
  });

  it('refuses values it cannot use, naming the setting', () => {
    const table = [
      [['--port', '70000'], /setting port .* not a port/],
      [['--port', 'eighty'], /not a whole number/],
      [['--dev-login', 'maybe'], /setting devLogin .* not one of auto, on, off/],
      [['--session-ttl', '5'], /below 60/],
      [['--identity-token-ttl', '86401'], /above 86400/],
      [['--no-such-thing', '1'], /unknown option --no-such-thing/],
      [['--data-dir'], /needs a value/],
    ];
    for (const [argv, message] of table) {
      assert.throws(() => parseSettings(argv, {}), (e) => e instanceof SettingsError && message.test(e.message), argv.join(' '));
    }
  });

  it('shows URLs without their password and never the identity secret', () => {
    const { settings } = parseSettings(['--database-url', 'postgres://u:hunter2@db:5432/t'], { TAMARIND_IDENTITY_SECRET: 's'.repeat(40) });
    const shown = JSON.stringify(describeSettings(settings));
    assert.doesNotMatch(shown, /hunter2/);
    assert.doesNotMatch(shown, /ssss/);
    assert.match(shown, /postgres:\/\/u:\*\*\*@db:5432\/t/);
  });

  it('stops the server at start with the reason and exit code 2', async () => {
    const r = await new Promise((resolve) => {
      execFile(process.execPath, [path.join(__dirname, '..', 'src', 'index.js'), '--port', 'x'], (err, stdout, stderr) => resolve({ code: err && err.code, stderr }));
    });
    assert.equal(r.code, 2);
    assert.match(r.stderr, /setting port/);
  });

  it('stops on SIGTERM and SIGINT with clients still connected, as a service manager stops it', async () => {
    for (const signal of ['SIGTERM', 'SIGINT']) {
      const srv = await spawnServer(['--port', '0', '--data-dir', tempDir(), '--content-dir', contentFixture(), '--log-level', 'info']);
      const client = await PvpClient.connect(srv.url);
      assert.equal(await client.requestBattleAck('Waiting'), 'waiting');
      assert.equal((await get(srv.url, 'healthz')).text, 'ok');
      let out = '';
      srv.child.stdout.on('data', (d) => { out += d; });
      srv.child.kill(signal);
      const [code, killedBy] = await once(srv.child, 'exit');
      assert.deepEqual([code, killedBy], [0, null], signal);
      assert.match(out, new RegExp(`${signal}: closing`));
      assert.equal(await client.next('disconnect'), 'transport close');
    }
  });
});
