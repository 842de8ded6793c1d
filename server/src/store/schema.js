'use strict';

// One schema, two dialects: only the integer widths and the generated key differ.
function schema(dialect) {
  const big = dialect === 'pg' ? 'BIGINT' : 'INTEGER';
  const serial = dialect === 'pg' ? 'BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY' : 'INTEGER PRIMARY KEY AUTOINCREMENT';
  return `
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
-- One row per dataset per content version at which it changed (body NULL marks a removal).
CREATE TABLE IF NOT EXISTS dataset_versions (
  name TEXT NOT NULL,
  version INTEGER NOT NULL,
  sha256 TEXT,
  body TEXT,
  published_at ${big} NOT NULL,
  PRIMARY KEY (name, version)
);
CREATE TABLE IF NOT EXISTS profiles (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL DEFAULT '',
  name_key TEXT UNIQUE,
  email TEXT NOT NULL DEFAULT '',
  created_at ${big} NOT NULL,
  updated_at ${big} NOT NULL
);
CREATE TABLE IF NOT EXISTS identities (
  provider TEXT NOT NULL,
  subject TEXT NOT NULL,
  profile_id TEXT NOT NULL REFERENCES profiles(id),
  created_at ${big} NOT NULL,
  PRIMARY KEY (provider, subject)
);
CREATE TABLE IF NOT EXISTS profile_devices (
  profile_id TEXT NOT NULL REFERENCES profiles(id),
  device_id TEXT NOT NULL,
  first_seen ${big} NOT NULL,
  last_seen ${big} NOT NULL,
  PRIMARY KEY (profile_id, device_id)
);
CREATE INDEX IF NOT EXISTS profile_devices_device ON profile_devices (device_id);
-- Only the SHA-256 of a session token is kept.
CREATE TABLE IF NOT EXISTS sessions (
  token_hash TEXT PRIMARY KEY,
  profile_id TEXT NOT NULL REFERENCES profiles(id),
  device_id TEXT NOT NULL,
  created_at ${big} NOT NULL,
  expires_at ${big} NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_owner ON sessions (profile_id, device_id);
CREATE TABLE IF NOT EXISTS saves (
  profile_id TEXT NOT NULL REFERENCES profiles(id),
  save_index INTEGER NOT NULL,
  endless INTEGER NOT NULL,
  body TEXT NOT NULL,
  play_time ${big} NOT NULL,
  device_id TEXT NOT NULL,
  updated_at ${big} NOT NULL,
  previous_body TEXT,
  body_bytes ${big} NOT NULL DEFAULT 0,
  previous_bytes ${big} NOT NULL DEFAULT 0,
  PRIMARY KEY (profile_id, save_index, endless)
);
CREATE TABLE IF NOT EXISTS pushes (
  id ${serial},
  profile_id TEXT NOT NULL REFERENCES profiles(id),
  device_id TEXT NOT NULL,
  save_index INTEGER NOT NULL,
  endless INTEGER NOT NULL,
  body TEXT NOT NULL,
  state TEXT NOT NULL,
  created_at ${big} NOT NULL,
  closed_at ${big}
);
CREATE INDEX IF NOT EXISTS pushes_target ON pushes (profile_id, device_id, state);
`;
}

// Indexes on columns an upgrade may have added; made after the upgrades, on every start.
function laterIndexes() {
  // Covers what listing slots and the per-profile limits read, so neither walks the save
  // bodies stored before these columns in each row.
  return ['CREATE INDEX IF NOT EXISTS saves_slots ON saves (profile_id, save_index, endless, play_time, body_bytes, previous_bytes)'];
}

// Steps from each older schema version to the next, for stores made by an older server.
function upgrades(dialect) {
  const big = dialect === 'pg' ? 'BIGINT' : 'INTEGER';
  return {
    // 1 -> 2: saves record their UTF-8 sizes, so a profile's total is a sum of small columns.
    1: [
      `ALTER TABLE saves ADD COLUMN body_bytes ${big} NOT NULL DEFAULT 0`,
      `ALTER TABLE saves ADD COLUMN previous_bytes ${big} NOT NULL DEFAULT 0`,
      'UPDATE saves SET body_bytes = octet_length(body), previous_bytes = COALESCE(octet_length(previous_body), 0)',
    ],
  };
}

module.exports = { schema, upgrades, laterIndexes, SCHEMA_VERSION: 2 };
