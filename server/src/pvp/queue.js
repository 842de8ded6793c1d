'use strict';

// The waiting room of PvP requests. matchOrEnqueue either takes the longest-waiting other
// entry out (and returns it) or puts the newcomer in.

class MemoryQueue {
  constructor() {
    this.waiting = new Map();
  }

  async matchOrEnqueue(entry) {
    for (const [sid, other] of this.waiting) {
      if (sid === entry.sid) continue;
      this.waiting.delete(sid);
      return other;
    }
    this.waiting.set(entry.sid, entry);
    return null;
  }

  async putBack(entry) {
    // Keeps its place at the front: rebuild the map with it first.
    this.waiting = new Map([[entry.sid, entry], ...this.waiting]);
  }

  async remove(sid) {
    this.waiting.delete(sid);
  }

  async size() {
    return this.waiting.size;
  }

  forget() {}
}

// Shared by every process: a list of waiting requests, oldest first, each item
// "SID HOLDER SINCE" (the process holding the connection, Redis time in ms), and one key per
// entry. A newcomer takes the oldest request held by its own process, or the oldest that has
// waited at least the local wait, so pairs form on one process where they can and their turns
// never cross Redis. One script does it, so two processes never take the same request.
// A retry (ARGV[6] = '1') first checks that its own request is still there.
const MATCH = `
local queue = KEYS[1]
local prefix = ARGV[1]
local me = ARGV[2]
local holder = ARGV[5]
local t = redis.call('TIME')
local now = tonumber(t[1]) * 1000 + math.floor(tonumber(t[2]) / 1000)
local hold = tonumber(ARGV[7])
local since = now
if ARGV[6] == '1' then
  if redis.call('EXISTS', prefix .. me) == 0 then return {2} end
  since = tonumber(ARGV[8])
end
for _, item in ipairs(redis.call('LRANGE', queue, 0, 199)) do
  local sid, h, at = string.match(item, '^(%S+) (%S+) (%d+)$')
  if not sid or redis.call('EXISTS', prefix .. sid) == 0 or sid == me then
    redis.call('LREM', queue, 1, item)
  elseif h == holder or now - tonumber(at) >= hold then
    local entry = redis.call('GET', prefix .. sid)
    redis.call('DEL', prefix .. sid)
    redis.call('LREM', queue, 1, item)
    return {1, entry}
  end
end
redis.call('SET', prefix .. me, ARGV[3], 'EX', tonumber(ARGV[4]))
redis.call('RPUSH', queue, me .. ' ' .. holder .. ' ' .. since)
return {0, tostring(since)}
`;

class RedisQueue {
  constructor(client, prefix, ttlSeconds, { holder, localWaitMs = 0 } = {}) {
    this.client = client;
    this.queueKey = `${prefix}:pvp:queue`;
    this.entryPrefix = `${prefix}:pvp:entry:`;
    this.ttl = ttlSeconds;
    this.holder = holder;
    this.localWaitMs = localWaitMs;
    // The list items of the requests this process queued, by connection id.
    this.items = new Map();
  }

  // The request taken, null when the newcomer now waits, or 'taken' when a retried request
  // was paired by another process meanwhile.
  async matchOrEnqueue(entry, { retry = false } = {}) {
    const queued = this.items.get(entry.sid);
    const reply = await this.client.eval(MATCH, {
      keys: [this.queueKey],
      arguments: [this.entryPrefix, entry.sid, JSON.stringify({ ...entry, holder: this.holder }), String(this.ttl),
        this.holder, retry ? '1' : '0', String(this.localWaitMs), queued ? queued.since : '0'],
    });
    if (Number(reply[0]) === 2) {
      this.items.delete(entry.sid);
      return 'taken';
    }
    if (Number(reply[0]) === 1) {
      if (retry) this.items.delete(entry.sid);
      return JSON.parse(reply[1]);
    }
    this.items.set(entry.sid, { since: String(reply[1]), item: `${entry.sid} ${this.holder} ${reply[1]}` });
    return null;
  }

  // Back at the front, with the holder and age it had.
  async putBack(entry) {
    const since = entry.since || '0';
    await this.client.multi()
      .set(this.entryPrefix + entry.sid, JSON.stringify(entry), { EX: this.ttl })
      .lPush(this.queueKey, `${entry.sid} ${entry.holder || this.holder} ${since}`)
      .exec();
  }

  async remove(sid) {
    const queued = this.items.get(sid);
    this.items.delete(sid);
    const m = this.client.multi().del(this.entryPrefix + sid);
    if (queued) m.lRem(this.queueKey, 0, queued.item);
    await m.exec();
  }

  async size() {
    return this.client.lLen(this.queueKey);
  }

  // A connection that ended: nothing of it is left to remove.
  forget(sid) {
    this.items.delete(sid);
  }
}

module.exports = { MemoryQueue, RedisQueue };
