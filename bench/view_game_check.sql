-- A two-player game in 2D with slides, the legend already seen, for bench/view_game_check.txt:
--   sqlite3 DIR/prefs.sqlite3 < bench/view_game_check.sql
CREATE TABLE IF NOT EXISTS kv(name TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;
PRAGMA user_version=1;
PRAGMA application_id=1414937678;
INSERT OR REPLACE INTO kv VALUES('SaveData.CPUKey', 1, 0);
INSERT OR REPLACE INTO kv VALUES('SaveData.WhiteKey', 1, 1);
INSERT OR REPLACE INTO kv VALUES('SaveData.Mode2DKey', 1, 1);
INSERT OR REPLACE INTO kv VALUES('SaveData.ChessAnimeKey', 1, 1);
INSERT OR REPLACE INTO kv VALUES('SaveData.ChessAnimeFastKey', 1, 1);
INSERT OR REPLACE INTO kv VALUES('SaveData.LanguageKey', 1, 0);
INSERT OR REPLACE INTO kv VALUES('Tavelon.LegendShownKey', 1, 1);
