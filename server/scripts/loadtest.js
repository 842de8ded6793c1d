#!/usr/bin/env node
'use strict';
// Load test on loopback only. Clients run in several worker processes (scripts/loadClient.js),
// so the generator is not what limits. Measures save uploads and PvP turn relay of the game
// server, a bare Socket.IO relay as yardstick, optionally another server version beside it
// (--baseline DIR, its server folder) and, given PostgreSQL and Redis, one process against
// two. Reports each server's CPU time per operation. Bounded in count and time.
//
//   node scripts/loadtest.js [--clients 64] [--uploads 40] [--pairs 100] [--turns 100] [--seconds 0]
//     [--workers 4] [--rounds 1] [--slices 1] [--together 0|1] [--timeout 600] [--baseline DIR[,DIR...]] [--database-url URL --redis-url URL]
//     [--only uploads|turns] [--profile DIR] [--profile-interval US] [--control 0|1] [--warmup 1] [--count-ticks DIR]
//     [--server-cores 7-8/9-10] [--database-cores 11-12] [--client-cores 13-14]
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');

const SERVER_ROOT = path.resolve(__dirname, '..');
const CORES = /^\d+(-\d+)?(,\d+(-\d+)?)*(\/\d+(-\d+)?(,\d+(-\d+)?)*)*$/;
const LOOPBACK = /^(redis|postgres(ql)?):\/\/([^@/]*@)?(127\.\d+\.\d+\.\d+|localhost|\[::1\])(:\d+)?(\/|$)/;

function args() {
  const opt = { clients: 64, uploads: 40, pairs: 100, turns: 100, seconds: 0, workers: 4, rounds: 1, slices: 1, together: 0, control: 0, warmup: 1, timeout: 600, baseline: '', 'database-url': '', 'redis-url': '', profile: '', 'profile-interval': 0, 'count-ticks': '', only: '', 'server-cores': '', 'database-cores': '', 'client-cores': '' };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; i += 2) {
    const key = argv[i].replace(/^--/, '');
    const value = argv[i + 1];
    // Whole numbers, but --seconds may be a fraction (short slices of the relays taking turns).
    const number = key === 'seconds' ? /^\d+(\.\d+)?$/ : /^\d+$/;
    const ok = key in opt && value !== undefined && (typeof opt[key] === 'string' || number.test(value));
    if (!ok) {
      process.stderr.write(`usage: node scripts/loadtest.js ${Object.keys(opt).map((k) => `[--${k} ${typeof opt[k] === 'string' ? 'TEXT' : 'N'}]`).join(' ')}\n`);
      process.exit(2);
    }
    opt[key] = typeof opt[key] === 'string' ? value : Number(value);
  }
  opt.clients = Math.min(opt.clients, 1000);
  opt.pairs = Math.min(opt.pairs, 1000);
  opt.uploads = Math.min(opt.uploads, 1000);
  opt.turns = Math.min(opt.turns, 2000);
  opt.seconds = Math.min(opt.seconds, 120);
  opt.workers = Math.max(1, Math.min(opt.workers, 16));
  opt.slices = Math.max(1, Math.min(opt.slices, 500));
  for (const name of ['database-url', 'redis-url']) {
    if (opt[name] && !LOOPBACK.test(opt[name])) {
      process.stderr.write(`--${name} must point at loopback; the load test sends traffic nowhere else\n`);
      process.exit(2);
    }
  }
  for (const name of ['server-cores', 'database-cores', 'client-cores']) {
    if (opt[name] && !CORES.test(opt[name])) {
      process.stderr.write(`--${name} takes core lists as taskset does (7-8,10)${name === 'server-cores' ? ', one per process, separated by /' : ''}\n`);
      process.exit(2);
    }
  }
  const missing = opt.baseline.split(',').filter((dir) => dir && !fs.existsSync(path.join(dir, 'src', 'index.js')));
  if (missing.length) {
    process.stderr.write(`--baseline ${missing[0]}: no server there (src/index.js is missing)\n`);
    process.exit(2);
  }
  if (Boolean(opt['database-url']) !== Boolean(opt['redis-url'])) {
    process.stderr.write('--database-url and --redis-url go together (the several-process measurement)\n');
    process.exit(2);
  }
  return opt;
}

// The game's save shape: 400 incident records, 27,059 bytes.
function saveText(slot, i) {
  const record = { name: '陽光毒男', saveIndex: String(slot), endless: 'False', time: String(i * 10), day: String(i) };
  for (let k = 0; k < 400; k++) record[`incident${k}`] = { id: String(k), pool: 'office', count: String(k % 7), closed: '0' };
  return JSON.stringify(record);
}

const children = [];
const BARE = 'bare socket.io relay';
const CONTROL_RELAY = 'control: a second bare relay';

// A command line that runs on the given cores only (taskset), or anywhere.
const onCores = (cores, command, commandArgs) => (cores ? ['taskset', ['-c', cores, command, ...commandArgs]] : [command, commandArgs]);

function spawnNode(script, scriptArgs, env = {}, nodeArgs = [], cores = '') {
  const child = spawn(...onCores(cores, process.execPath, [...nodeArgs, script, ...scriptArgs]), { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, ...env } });
  children.push(child);
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) resolve({ url: m[1], child, stop: () => stopChild(child) });
    });
    child.once('exit', (code) => reject(new Error(`${script} exited with ${code}`)));
  });
}

function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', resolve);
    child.kill('SIGTERM');
  });
}

// CPU seconds a process (or, given `thread`, only its main thread: the one that limits a
// Node server) has used so far (Linux /proc; NaN elsewhere).
function cpuSeconds(pid, thread = false) {
  try {
    const stat = fs.readFileSync(thread ? `/proc/${pid}/task/${pid}/stat` : `/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return (Number(fields[11]) + Number(fields[12])) / 100;
  } catch {
    return NaN;
  }
}

// CPU seconds used so far by the shared stores: the PostgreSQL server (its postmaster, the
// children it has reaped and the live ones) and Redis. Set once they are known.
let storeCpu = () => NaN;
function processCpu(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}
function childrenOf(parent) {
  const pids = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (Number(processCpu(entry)[1]) === parent) pids.push(Number(entry));
    } catch {
      // ended meanwhile
    }
  }
  return pids;
}
function postgresCpu(postmaster) {
  let seconds = 0;
  const own = processCpu(postmaster);
  seconds += Number(own[11]) + Number(own[12]) + Number(own[13]) + Number(own[14]);
  for (const pid of childrenOf(postmaster)) {
    try {
      const f = processCpu(pid);
      seconds += Number(f[11]) + Number(f[12]);
    } catch {
      // ended meanwhile: its time is in the postmaster's count of reaped children
    }
  }
  return seconds / 100;
}

// The PostgreSQL and Redis servers' process ids (both on this machine, loopback), for their
// CPU time and, given --database-cores, to pin them and what PostgreSQL starts later.
async function storeProcesses(databaseUrl, redisUrl, cores) {
  const pg = require('pg');
  const client = new pg.Client({ connectionString: databaseUrl });
  await client.connect();
  let postmaster;
  try {
    const backend = (await client.query('SELECT pg_backend_pid() AS pid')).rows[0].pid;
    postmaster = Number(processCpu(backend)[1]);
  } finally {
    await client.end();
  }
  const { createClient } = require('redis');
  const redis = createClient({ url: redisUrl });
  await redis.connect();
  const info = await redis.info('server');
  await redis.quit();
  const redisPid = Number(/process_id:(\d+)/.exec(info)[1]);
  if (cores) {
    for (const pid of [postmaster, ...childrenOf(postmaster), redisPid]) {
      await new Promise((resolve, reject) => {
        const t = spawn('taskset', ['-a', '-p', '-c', cores, String(pid)], { stdio: 'ignore' });
        t.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`taskset could not pin process ${pid}`))));
      });
    }
  }
  return () => postgresCpu(postmaster) + cpuSeconds(redisPid);
}

// Of each thread of a process, by thread id: [CPU seconds so far, seconds it waited, ready to
// run, for a core] (/proc schedstat: the second is what other work on the same cores costs it).
function threadCpu(pid) {
  const out = new Map();
  try {
    for (const tid of fs.readdirSync(`/proc/${pid}/task`)) {
      try {
        const f = processCpu(`${pid}/task/${tid}`);
        const waited = Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[1]) / 1e9;
        out.set(tid, [(Number(f[11]) + Number(f[12])) / 100, waited]);
      } catch {
        // ended meanwhile
      }
    }
  } catch {
    // not Linux, or the process ended
  }
  return out;
}

function percentiles(samples) {
  const s = Float64Array.from(samples).sort();
  const at = (p) => (s.length ? s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] : NaN);
  return { p50: at(50), p90: at(90), p99: at(99), max: s.length ? s[s.length - 1] : NaN };
}

class Workers {
  constructor(count, cores = '') {
    this.procs = Array.from({ length: count }, () => {
      const w = spawn(...onCores(cores, process.execPath, [path.join(__dirname, 'loadClient.js')]), { stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
      children.push(w);
      return w;
    });
  }

  ask(w, msg, expect) {
    return new Promise((resolve, reject) => {
      w.once('message', (reply) => (reply.type === expect ? resolve(reply) : reject(new Error(`load client: ${reply.error || reply.type}`))));
      w.send(msg);
    });
  }

  // Splits `total` units over the workers and prepares every share; returns the handle for go().
  async prepare(total, jobFor) {
    const n = this.procs.length;
    const shares = Array.from({ length: n }, (_, k) => Math.floor(total / n) + (k < total % n ? 1 : 0));
    let first = 0;
    const jobs = shares.map((count) => {
      const job = jobFor(first, count);
      first += count;
      return job;
    });
    const id = (this.ids = (this.ids || 0) + 1);
    // One worker at a time: PvP pairs form through one shared queue, and each worker's
    // requests must pair with each other.
    let local = 0;
    for (let k = 0; k < n; k++) if (shares[k]) local += (await this.ask(this.procs[k], { type: 'prepare', id, job: jobs[k] }, 'ready')).local;
    return { id, shares, local };
  }

  async release({ id, shares }) {
    await Promise.all(this.procs.map((w, k) => (shares[k] ? this.ask(w, { type: 'release', id }, 'released') : null)));
  }

  async run(total, jobFor, servers) {
    return this.go(await this.prepare(total, jobFor), servers, false);
  }

  // Runs every share of a prepared job at once; with `keep` it can run again.
  async go(prepared, servers, keep) {
    return (await this.together([[prepared, servers]], keep))[0];
  }

  // Runs several prepared jobs at the same time, each against its own servers; one result each
  // (the client CPU is that of all of them).
  async together(runs, keep) {
    const all = runs.flatMap(([, servers]) => servers);
    const cpu0 = all.map((s) => cpuSeconds(s.child.pid));
    const main0 = all.map((s) => cpuSeconds(s.child.pid, true));
    const store0 = storeCpu();
    const threads0 = all.map((s) => threadCpu(s.child.pid));
    const t0 = process.hrtime.bigint();
    const replies = await Promise.all(this.procs.map((w, k) => {
      const ids = runs.filter(([p]) => p.shares[k]).map(([p]) => p.id);
      return ids.length ? this.ask(w, { type: 'go', ids, keep }, 'done') : { results: [], cpuMs: 0 };
    }));
    const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
    const storeUsed = storeCpu() - store0;
    const clientCpu = replies.reduce((sum, r) => sum + r.cpuMs, 0) / 1000;
    let at = 0;
    return runs.map(([prepared, servers]) => {
      const first = at;
      at += servers.length;
      const since = (k, now, then) => now - then[first + k];
      const serverCpu = servers.reduce((sum, s, k) => sum + since(k, cpuSeconds(s.child.pid), cpu0), 0);
      const mainCpu = servers.reduce((sum, s, k) => sum + since(k, cpuSeconds(s.child.pid, true), main0), 0);
      // Per process, its busiest threads' CPU and waiting seconds in the run, the main thread first.
      const threads = servers.map((s, k) => {
        const used = [...threadCpu(s.child.pid)].map(([tid, [t, w]]) => {
          const [t0, w0] = threads0[first + k].get(tid) || [0, 0];
          return [Number(tid), t - t0, w - w0];
        });
        const main = used.find(([tid]) => tid === s.child.pid) || [0, NaN, NaN];
        return [main, ...used.filter(([tid]) => tid !== s.child.pid).sort((a, b) => b[1] - a[1])].map(([, t, w]) => [t, w]);
      });
      const latencies = replies.flatMap((r, k) => {
        const index = runs.filter(([p]) => p.shares[k]).findIndex(([p]) => p === prepared);
        return index < 0 ? [] : r.results[index].latencies;
      });
      // Every operation a process served, warm-up included (for --count-ticks).
      for (const s of servers) s.ops = (s.ops || 0) + latencies.length;
      return { seconds, count: latencies.length, local: prepared.local, serverCpu, mainCpu, storeCpu: storeUsed, threads, clientCpu, latency: percentiles(latencies) };
    });
  }

  close() {
    for (const w of this.procs) w.send({ type: 'exit' });
  }
}

// A fresh database on the given server for each measured version (their schemas may differ).
async function freshDatabase(adminUrl, name) {
  const pg = require('pg');
  const admin = new pg.Client({ connectionString: adminUrl });
  await admin.connect();
  try {
    await admin.query(`DROP DATABASE IF EXISTS ${name}`);
    await admin.query(`CREATE DATABASE ${name}`);
  } finally {
    await admin.end();
  }
  const url = new URL(adminUrl);
  url.pathname = `/${name}`;
  return url.toString();
}

const rows = [];
function record(measured, server, r, unit) {
  rows.push({ measured, server, r, unit });
  const line = `${measured} [${server}]: ${r.count} in ${r.seconds.toFixed(2)} s = ${(r.count / r.seconds).toFixed(0)} ${unit}, server CPU ${(r.serverCpu * 1000 / r.count).toFixed(3)} ms each (main thread ${(r.mainCpu * 1000 / r.count).toFixed(3)} ms)${Number.isFinite(r.storeCpu) ? `, PostgreSQL and Redis ${(r.storeCpu * 1000 / r.count).toFixed(3)} ms` : ''}`;
  // Each process's main thread and its four busiest others, CPU/waiting for a core in ms per operation.
  const perOp = (x) => ((x * 1000) / r.count).toFixed(3);
  const threads = r.threads.map((t) => t.slice(0, 5).map(([cpu, wait]) => `${perOp(cpu)}/${perOp(wait)}`).join(' ')).join(' | ');
  process.stdout.write(`${line}\n  threads (main first), CPU/waiting for a core, ms per op: ${threads}\n`);
}

// One row per measurement; over several rounds the median by throughput, with the range.
function table() {
  const f = (v, d = 1) => (Number.isFinite(v) ? v.toFixed(d) : '-');
  const groups = new Map();
  for (const row of rows) {
    const key = `${row.measured}|${row.server}`;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(row);
  }
  let out = '| measured | server | count | throughput | server CPU per op | main thread per op | PostgreSQL + Redis CPU per op | server CPU | client CPU | p50 ms | p90 ms | p99 ms | max ms |\n';
  out += '|---|---|---|---|---|---|---|---|---|---|---|---|---|\n';
  for (const group of groups.values()) {
    const rate = (g) => g.r.count / g.r.seconds;
    const sorted = [...group].sort((a, b) => rate(a) - rate(b));
    const { measured, server, r, unit } = sorted[Math.floor((sorted.length - 1) / 2)];
    const range = sorted.length > 1 ? ` (${rate(sorted[0]).toFixed(0)}–${rate(sorted[sorted.length - 1]).toFixed(0)})` : '';
    // The main thread's time per operation is taken over the rounds on its own (median, range).
    const mains = group.map((g) => (g.r.mainCpu * 1000) / g.r.count).sort((x, y) => x - y);
    const main = `${f(mains[Math.floor((mains.length - 1) / 2)], 3)} ms${mains.length > 1 ? ` (${f(mains[0], 3)}–${f(mains[mains.length - 1], 3)})` : ''}`;
    out += `| ${measured} | ${server} | ${r.count} | ${(r.count / r.seconds).toFixed(0)} ${unit}${range} | ${f((r.serverCpu * 1000) / r.count, 3)} ms | ${main} | ${Number.isFinite(r.storeCpu) ? `${f((r.storeCpu * 1000) / r.count, 3)} ms` : '-'} | ${f((r.serverCpu / r.seconds) * 100, 0)} % | ${f((r.clientCpu / r.seconds) * 100, 0)} % | ${f(r.latency.p50)} | ${f(r.latency.p90)} | ${f(r.latency.p99)} | ${f(r.latency.max)} |\n`;
  }
  return out;
}

// Two processes against one, per version and kind, from the measurements of the same round.
const rates = new Map();
function scaling(server, kind, round, processes, r) {
  const key = `${server}|${kind}`;
  if (!rates.has(key)) rates.set(key, []);
  const perRound = rates.get(key);
  perRound[round] = { ...perRound[round], [processes]: r.count / r.seconds };
}
function scalingTable() {
  if (rates.size === 0) return '';
  let out = '\n| two processes against one | server | median | range | rounds |\n|---|---|---|---|---|\n';
  for (const [key, perRound] of rates) {
    const [server, kind] = key.split('|');
    const ratios = perRound.filter((p) => p && p[1] && p[2]).map((p) => p[2] / p[1]).sort((a, b) => a - b);
    if (!ratios.length) continue;
    const median = ratios[Math.floor((ratios.length - 1) / 2)];
    out += `| ${kind} | ${server} | ${median.toFixed(2)} × | ${ratios[0].toFixed(2)}–${ratios[ratios.length - 1].toFixed(2)} × | ${ratios.length} |\n`;
  }
  return out;
}

// Each version's relay against the bare relay of the same round: throughput and CPU per round trip.
const relayRatios = new Map();
function againstBare(server, bare, r, round) {
  if (!relayRatios.has(server)) relayRatios.set(server, []);
  relayRatios.get(server).push({ round, rate: (r.count / r.seconds) / (bare.count / bare.seconds), cpu: (r.serverCpu / r.count) / (bare.serverCpu / bare.count) });
}
function relayTable(together) {
  if (relayRatios.size === 0) return '';
  // The median, the middle half and the whole range of the slices' ratios.
  const spread = (values) => {
    const s = [...values].sort((a, b) => a - b);
    const at = (q) => (s[Math.round(q * (s.length - 1))] * 100).toFixed(0);
    return `${at(0.5)} % | ${at(0.25)}–${at(0.75)} % | ${at(0)}–${at(1)} %`;
  };
  // Each round has fresh processes, and a process keeps what it was dealt (its code's
  // optimisation, its memory's layout) for the whole round: the rounds' own medians show that.
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
  const byRound = (list) => {
    const rounds = [...new Set(list.map((x) => x.round))].map((k) => median(list.filter((x) => x.round === k).map((x) => x.rate)));
    return `${(Math.min(...rounds) * 100).toFixed(0)}–${(Math.max(...rounds) * 100).toFixed(0)} %`;
  };
  let out = `\n| against the bare relay, ${together ? 'at the same time on the same cores' : 'same slice'} | server | throughput: median | middle half | range | rounds' medians | CPU per round trip: median | middle half | range | slices |\n|---|---|---|---|---|---|---|---|---|---|\n`;
  for (const [server, list] of relayRatios) {
    out += `| PvP turn round trips, 1 process | ${server} | ${spread(list.map((x) => x.rate))} | ${byRound(list)} | ${spread(list.map((x) => x.cpu))} | ${list.length} |\n`;
  }
  return out;
}

// --count-ticks: what each relay process deferred per round trip (scripts/tickCounter.js wrote
// it at exit; the round trips counted are every one it served, warm-up included).
function tickReport(name, server) {
  let data;
  try {
    data = JSON.parse(fs.readFileSync(server.tickFile, 'utf8'));
  } catch (e) {
    process.stdout.write(`ticks [${name}]: no counts (${e.message})\n`);
    return;
  }
  const per = (n) => (n / server.ops).toFixed(2);
  const { counts } = data;
  let out = `ticks (sampled about 1 in ${data.sample}) [${name}] over ${server.ops} round trips, per round trip: process.nextTick ${per(counts.nextTick)}, queueMicrotask ${per(counts.queueMicrotask)}, promises made ${per(counts.promiseInit)}, promise reactions ${per(counts.promiseReaction)}; tick queue drains ${per(data.drains)}\n`;
  out += `  async hooks (init, before, after, destroy, promise resolve): ${JSON.stringify(data.asyncHooks)}; Error.stackTraceLimit ${data.stackTraceLimit}; Error.prepareStackTrace ${data.prepareStackTrace}; node flags ${JSON.stringify(data.execArgv)}; process listeners ${JSON.stringify(data.listeners)}\n`;
  const ticks = counts.nextTick;
  out += `  tick queue length when a tick is queued (up to): ${data.queueLengths.map(([len, n]) => `${len} ${((100 * n) / ticks).toFixed(1)} %`).join(', ')}\n`;
  for (const [kind, list] of Object.entries(data.callers)) {
    for (const { caller, samples } of list.slice(0, 12)) out += `  ${kind} ${per(samples * data.sample)}  ${caller}\n`;
  }
  process.stdout.write(out);
}

// Settings go through the environment, so an older server version ignores the ones it lacks.
const LOAD_ENV = {
  TAMARIND_LOG_LEVEL: 'warn',
  TAMARIND_CONTENT_DIR: path.join(SERVER_ROOT, '..', 'content', 'Data'),
  // Far above a real player's pace, so the limiters do not end the measurement.
  TAMARIND_PVP_EVENTS_PER_SECOND: '1000000',
  TAMARIND_PVP_EVENT_BURST: '1000000',
  TAMARIND_HTTP_REQUESTS_PER_MINUTE: '100000000',
};

async function main() {
  const opt = args();
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'tamarind-load-'));
  const deadline = setTimeout(() => {
    process.stderr.write(`\nload test stopped after its ${opt.timeout} s limit\n`);
    for (const c of children) c.kill('SIGKILL');
    process.exit(1);
  }, opt.timeout * 1000);
  const workers = new Workers(opt.workers, opt['client-cores']);
  const serverCores = opt['server-cores'] ? opt['server-cores'].split('/') : [''];
  // Each measurement says when it starts and what it measured when it ends.
  const measure = async (measured, server, total, job, servers, unit) => {
    process.stdout.write(`${measured} [${server}]: preparing ${total} ${unit.startsWith('uploads') ? 'clients' : 'pairs'} and running\n`);
    const r = await workers.run(total, job, servers);
    record(measured, server, r, unit);
    return r;
  };
  const saves = Array.from({ length: 5 }, (_, slot) => saveText(slot, slot + 1));
  const uploadJob = (servers) => (first, count) => ({ kind: 'uploads', servers: servers.map((s) => s.url), first, count, saves, perClient: opt.uploads, seconds: opt.seconds });
  const pairJob = (servers, matchmaking, across = false) => (first, count) => ({ kind: 'turns', servers: servers.map((s) => s.url), first, count, matchmaking, across, turns: opt.turns, seconds: opt.seconds });
  const variants = [['this', SERVER_ROOT]];
  // Several folders (A,B,...) are each measured, named after their folder.
  const baselines = opt.baseline.split(',').filter(Boolean);
  variants.unshift(...baselines.map((dir) => [baselines.length > 1 ? path.basename(path.resolve(dir)) : 'baseline', path.resolve(dir)]));
  let dirs = 0;
  // --profile DIR: each game server writes a V8 CPU profile there when it stops.
  // --profile-interval US: a sample every US microseconds (V8's default is 1000).
  const profiling = opt.profile ? ['--cpu-prof', '--cpu-prof-dir', path.resolve(opt.profile), ...(opt['profile-interval'] ? ['--cpu-prof-interval', String(opt['profile-interval'])] : [])] : [];
  // --count-ticks DIR: each relay counts what it defers (a copy run, never a measured one).
  if (opt['count-ticks']) fs.mkdirSync(opt['count-ticks'], { recursive: true });
  let counted = 0;
  const counting = () => {
    if (!opt['count-ticks']) return [[], {}, ''];
    const file = path.join(path.resolve(opt['count-ticks']), `ticks-${process.pid}-${counted++}.json`);
    return [['--require', path.join(__dirname, 'tickCounter.js')], { TAMARIND_TICK_COUNT_FILE: file }, file];
  };
  const withCounts = async (start) => {
    const [nodeArgs, env, file] = counting();
    const server = await start(nodeArgs, env);
    server.tickFile = file;
    return server;
  };
  // The k-th process of a measurement runs on the k-th --server-cores set.
  const startGame = (root, extraEnv = {}, k = 0) => withCounts((nodeArgs, env) => spawnNode(path.join(root, 'src', 'index.js'), ['--port', '0'], {
    ...LOAD_ENV, TAMARIND_DATA_DIR: path.join(tmp, `data-${dirs++}`), ...extraEnv, ...env,
  }, [...profiling, ...nodeArgs], serverCores[k % serverCores.length]));
  // --only uploads|turns: measure one kind alone.
  const wants = (kind) => !opt.only || opt.only === kind;
  try {
    const each = opt.seconds ? [`uploads for ${opt.seconds} s`, `round trips for ${opt.seconds} s`] : [`x ${opt.uploads} uploads`, `x ${opt.turns} round trips`];
    process.stdout.write(`save of ${Buffer.byteLength(saves[0])} bytes; ${opt.clients} clients ${each[0]}; ${opt.pairs} pairs ${each[1]}; ${opt.workers} client processes\n`);
    const pins = [['server processes', serverCores.join(' / ')], ['PostgreSQL and Redis', opt['database-cores']], ['clients', opt['client-cores']]].filter(([, c]) => c);
    if (pins.length) process.stdout.write(`cores: ${pins.map(([what, c]) => `${what} ${c}`).join('; ')}\n`);
    const stores = opt['database-url'] ? await storeProcesses(opt['database-url'], opt['redis-url'], opt['database-cores']) : null;
    // One process, SQLite in a temporary folder; each round measures every version in turn,
    // each on a process of its own. The relays take turns within the round (--slices times),
    // so each version's figure is set against the bare one of the same slice.
    for (let round = 0; round < opt.rounds; round++) {
      for (const [name, root] of variants) {
        if (!wants('uploads')) break;
        const game = await startGame(root);
        await measure('save uploads, 1 process, SQLite', name, opt.clients, uploadJob([game]), [game], 'uploads/s');
        await game.stop();
      }
      if (!wants('turns')) continue;
      // Every relay of the round runs at once on the same cores, idle but for its own turns,
      // each with its pairs ready; then they take turns --slices times on the same connections.
      const bareRelay = () => withCounts((nodeArgs, env) => spawnNode(path.join(__dirname, 'echoServer.js'), [], env, [...profiling, ...nodeArgs], serverCores[0]));
      const relays = [[BARE, await bareRelay(), false]];
      for (const [name, root] of variants) relays.push([name, await startGame(root), true]);
      // --control 1: a second bare relay measured as a version is, so the run shows what the
      // method itself reads for two equal relays (100 % when it is unbiased).
      if (opt.control) relays.push([CONTROL_RELAY, await bareRelay(), false]);
      const measured = 'PvP turn round trips, 1 process';
      for (const [name, server, matchmaking] of relays) {
        process.stdout.write(`${measured} [${name}]: preparing ${opt.pairs} pairs\n`);
        server.pairs = await workers.prepare(opt.pairs, pairJob([server], matchmaking));
      }
      // A fresh process runs its first seconds of turns partly unoptimised, its compiler threads
      // busy beside it: each relay plays --warmup unrecorded slices before any is measured.
      // With --together they warm up together, as they are then measured.
      for (let w = 0; w < opt.warmup; w++) {
        const groups = opt.together ? [relays] : relays.map((relay) => [relay]);
        for (const group of groups) {
          const results = await workers.together(group.map(([, server]) => [server.pairs, [server]]), true);
          group.forEach(([name], k) => process.stdout.write(`${measured} [${name}]: warm-up, ${(results[k].count / results[k].seconds).toFixed(0)} round trips/s (not recorded)\n`));
        }
      }
      // --together: every relay at the same time on the same cores, which share them out
      // evenly; whatever else takes from those cores takes from all alike. All of them run in
      // every slice: a relay left idle while others run (as when each version ran beside the bare
      // relay in turn) comes back slower than one kept busy, and a second bare relay measured
      // that way read 91 %. Each slice the next relay's pairs start first, so the order in which
      // the client processes start and serve the jobs favours none.
      for (let slice = 0; opt.together && slice < opt.slices; slice++) {
        const order = relays.map((_, k) => relays[(k + slice + round) % relays.length]);
        const results = await workers.together(order.map(([, server]) => [server.pairs, [server]]), slice + 1 < opt.slices);
        const byName = new Map(order.map(([name], k) => [name, results[k]]));
        for (const [name] of relays) record(`${measured}, all relays at once`, name, byName.get(name), 'round trips/s');
        for (const [name] of relays.slice(1)) againstBare(name, byName.get(BARE), byName.get(name), round);
      }
      // Each slice starts with the next relay, so none is always the first or the last, and
      // every other cycle of starts goes through them backwards, so none always runs just
      // before or just after the bare relay either: on a machine other work shares, the rate
      // drifts from one second to the next, and a fixed neighbour took or gave that drift.
      for (let slice = 0; !opt.together && slice < opt.slices; slice++) {
        const results = new Map();
        const turn = slice + round;
        const order = relays.map((_, k) => relays[(k + turn) % relays.length]);
        if (Math.floor(turn / relays.length) % 2 === 1) order.reverse();
        for (const [name, server] of order) {
          const r = await workers.go(server.pairs, [server], slice + 1 < opt.slices);
          record(measured, name, r, 'round trips/s');
          results.set(name, r);
        }
        for (const [name] of relays.slice(1)) againstBare(name, results.get(BARE), results.get(name), round);
      }
      await Promise.all(relays.map(([, server]) => server.stop()));
      if (opt['count-ticks']) for (const [name, server] of relays) tickReport(name, server);
    }

    // One process against two, sharing PostgreSQL and Redis; each round measures every version in turn.
    if (stores) storeCpu = stores;
    for (let round = 0; opt['database-url'] && round < opt.rounds; round++) {
      for (const [name, root] of variants) {
        const env = {
          TAMARIND_REDIS_URL: opt['redis-url'],
          TAMARIND_IDENTITY_SECRET: 'load-test-secret-'.padEnd(48, 'x'),
        };
        // Two processes: requests spread over both at once, paired by the matchmaking (first on
        // the process holding both); and for comparison every pair across the processes
        // (oldest-first matchmaking, the two sides of each pair on different processes).
        const runs = [[1, {}, false], [2, {}, false]];
        if (name === 'this') runs.push([2, { TAMARIND_PVP_LOCAL_WAIT_MS: '0' }, true]);
        for (const [n, extra, across] of runs) {
          const servers = [];
          // The processes of one measurement share a queue and channels; no other measurement sees them.
          // Each measurement starts from an empty database of its own, so none inherits another's rows.
          const database = await freshDatabase(opt['database-url'], `tamarind_load_${name}_${n}${across ? 'x' : ''}`);
          const group = { ...env, ...extra, TAMARIND_DATABASE_URL: database, TAMARIND_REDIS_PREFIX: `load-${process.pid}-${round}-${name}-${n}${across ? '-x' : ''}` };
          for (let k = 0; k < n; k++) servers.push(await startGame(root, group, k));
          const label = `${n} process${n > 1 ? 'es' : ''}`;
          if (wants('uploads') && !across) {
            const r = await measure(`save uploads, ${label}, PostgreSQL`, name, opt.clients, uploadJob(servers), servers, 'uploads/s');
            scaling(name, 'uploads', round, n, r);
          }
          if (wants('turns')) {
            process.stdout.write(`PvP turn round trips, ${label}${across ? ', every pair across processes' : ''} [${name}]: preparing ${opt.pairs} pairs and running\n`);
            const r = await workers.run(opt.pairs, pairJob(servers, true, across), servers);
            record(`PvP turn round trips, ${label}, Redis${n > 1 ? `, ${r.local} of ${opt.pairs} pairs on one process` : ''}`, name, r, 'round trips/s');
            if (!across) scaling(name, 'turns', round, n, r);
          }
          await Promise.all(servers.map((s) => s.stop()));
        }
      }
    }
    process.stdout.write(`\n${table()}${relayTable(opt.together)}${scalingTable()}\nnode ${process.version}, ${os.cpus().length} cores (${os.cpus()[0].model.trim()})\n`);
  } finally {
    clearTimeout(deadline);
    workers.close();
    await Promise.all(children.map((c) => stopChild(c)));
    fs.rmSync(tmp, { recursive: true, force: true });
  }
}

main().catch((e) => {
  process.stderr.write(`\nload test failed: ${e.stack || e.message}\n`);
  for (const c of children) c.kill('SIGKILL');
  process.exit(1);
});
