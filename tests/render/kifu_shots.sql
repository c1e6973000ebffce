-- A store with three saved games (one of them a two-player game) and a little history, for
-- pictures of the saved-games screen: sqlite3 DIR/prefs.sqlite3 < tests/render/kifu_shots.sql
CREATE TABLE IF NOT EXISTS kv(name TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;
PRAGMA user_version=1;
PRAGMA application_id=1414937678;
INSERT OR REPLACE INTO kv VALUES('UserKifuSave1', 3, 'e4 e5 Nf3 Nc6 Bc4 Bc5');
INSERT OR REPLACE INTO kv VALUES('UserLogSave1', 3, '2024/05/01 13:45:07,2,0,57,0,0,0,First win against level 2');
INSERT OR REPLACE INTO kv VALUES('UserKifuSave2', 3, 'd4 d5 c4');
INSERT OR REPLACE INTO kv VALUES('UserLogSave2', 3, '2024/05/03 09:02:41,-1,1,34,2,0,0,家族と対局');
INSERT OR REPLACE INTO kv VALUES('UserKifuSave3', 3, 'e4 c5');
INSERT OR REPLACE INTO kv VALUES('UserLogSave3', 3, '2024/06/12 21:10:00,3,1,88,1,0,0,Sicilian long game');
INSERT OR REPLACE INTO kv VALUES('LogDataNew', 3, '2024/05/01 13:45:07,2,0,57,0,0,0,_2024/05/03 09:02:41,-1,1,34,2,0,0,_2024/06/12 21:10:00,3,1,88,1,0,0,_2024/06/13 08:00:00,1,0,40,0,0,0,_2024/06/14 19:30:12,3,0,61,2,0,0,_');
INSERT OR REPLACE INTO kv VALUES('SaveData.PlayCountKey', 1, 5);
INSERT OR REPLACE INTO kv VALUES('SaveData.WinCountKey', 1, 2);
INSERT OR REPLACE INTO kv VALUES('SaveData.SpecialMoveKeyCastling', 1, 4);
INSERT OR REPLACE INTO kv VALUES('SaveData.SpecialMoveKeyPromotion', 1, 1);
INSERT OR REPLACE INTO kv VALUES('SaveData.PieceDeadKeyPawn', 1, 17);
INSERT OR REPLACE INTO kv VALUES('SaveData.PieceDeadKeyKnight', 1, 3);
INSERT OR REPLACE INTO kv VALUES('UserKifuSave4', 3, 'c4 e5');
INSERT OR REPLACE INTO kv VALUES('UserLogSave4', 3, 'damaged entry');
