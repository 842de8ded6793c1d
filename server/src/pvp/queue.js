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
}

// Shared by every process: a list of waiting session ids and one key per entry. The match
// is one script, so two processes never take the same entry.
const MATCH = `
local queue = KEYS[1]
local prefix = ARGV[1]
local me = ARGV[2]
while true do
  local peer = redis.call('LPOP', queue)
  if not peer then break end
  if peer ~= me then
    local entry = redis.call('GET', prefix .. peer)
    if entry then
      redis.call('DEL', prefix .. peer)
      return entry
    end
  end
end
redis.call('SET', prefix .. me, ARGV[3], 'EX', tonumber(ARGV[4]))
redis.call('RPUSH', queue, me)
return false
`;

class RedisQueue {
  constructor(client, prefix, ttlSeconds) {
    this.client = client;
    this.queueKey = `${prefix}:pvp:queue`;
    this.entryPrefix = `${prefix}:pvp:entry:`;
    this.ttl = ttlSeconds;
  }

  async matchOrEnqueue(entry) {
    const found = await this.client.eval(MATCH, {
      keys: [this.queueKey],
      arguments: [this.entryPrefix, entry.sid, JSON.stringify(entry), String(this.ttl)],
    });
    return found ? JSON.parse(found) : null;
  }

  async putBack(entry) {
    await this.client.multi()
      .set(this.entryPrefix + entry.sid, JSON.stringify(entry), { EX: this.ttl })
      .lPush(this.queueKey, entry.sid)
      .exec();
  }

  async remove(sid) {
    await this.client.multi().lRem(this.queueKey, 0, sid).del(this.entryPrefix + sid).exec();
  }

  async size() {
    return this.client.lLen(this.queueKey);
  }
}

module.exports = { MemoryQueue, RedisQueue };
