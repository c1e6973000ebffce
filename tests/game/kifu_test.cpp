// The game record: writing tokens and reading them back.
#include "game_fixture.h"

namespace {

using KD = PieceManager::KifuData;

// The PieceManager is never opened: a token is parsed from its text alone, without a board. Files
// and ranks count from 0, so b7 becomes x 1, y 6.
TEST(KifuParse, Tokens) {
  PieceManager pm;
  const KD empty = pm.ConvertKifuData("");
  EXPECT_TRUE(empty.failure);

  const KD longCastle = pm.ConvertKifuData("O-O-O");
  EXPECT_TRUE(longCastle.castling);
  EXPECT_FALSE(longCastle.kingSide);
  EXPECT_TRUE(pm.ConvertKifuData("O-O").kingSide);

  // The parts are origin, destination, captured piece and, after the equals sign, the new piece.
  const KD promo = pm.ConvertKifuData("Pb7_Pa8_Ra8=N");
  EXPECT_EQ(promo.posData, (KD::Data{PieceType::Pawn, 1, 6, true}));
  EXPECT_EQ(promo.moveData, (KD::Data{PieceType::Pawn, 0, 7, true}));
  EXPECT_EQ(promo.enemyData, (KD::Data{PieceType::Rook, 0, 7, true}));
  EXPECT_TRUE(promo.promotion);
  EXPECT_EQ(promo.promotionType, PieceType::Knight);
  EXPECT_FALSE(promo.castling || promo.failure);

  const KD ep = pm.ConvertKifuData("Pe5_Pd6_Pd5");
  EXPECT_EQ(ep.enemyData, (KD::Data{PieceType::Pawn, 3, 4, true}));
  // The captured pawn stands on d5 (y 4) while the move lands on d6 (y 5). Differing ranks are
  // what set en passant apart from a plain capture.
  EXPECT_NE(ep.enemyData.y, ep.moveData.y);

  // Unknown letters read as a pawn and the a-file; a damaged rank is not read as a square.
  const KD odd = pm.ConvertKifuData("Xz2_Nq9");
  EXPECT_EQ(odd.posData, (KD::Data{PieceType::Pawn, 0, 1, true}));
  EXPECT_FALSE(odd.moveData.success);
  EXPECT_FALSE(pm.ConvertKifuData("Pe").posData.success);
}

// The comparison is loose: either castling matches the other, and a captured piece on one side
// only is ignored, but the destination square counts.
TEST(KifuParse, Sameness) {
  PieceManager pm;
  EXPECT_TRUE(PieceManager::CheckKifuDataSame(pm.ConvertKifuData("O-O"), pm.ConvertKifuData("O-O-O")));
  EXPECT_TRUE(PieceManager::CheckKifuDataSame(pm.ConvertKifuData("Ng1_Nf3"), pm.ConvertKifuData("Ng1_Nf3_Pf3")));
  EXPECT_FALSE(PieceManager::CheckKifuDataSame(pm.ConvertKifuData("Ng1_Nf3"), pm.ConvertKifuData("O-O")));
  EXPECT_FALSE(PieceManager::CheckKifuDataSame(pm.ConvertKifuData("Ng1_Nf3"), pm.ConvertKifuData("Ng1_Nh3")));
}

class KifuWrite : public GameTest {};

TEST_F(KifuWrite, RecordAndCounterColumn) {
  Open();
  ASSERT_TRUE(Play("e2e4"));
  EXPECT_EQ(pm->c50, "0 0");
  ASSERT_TRUE(Play("e7e5 g1f3 b8c6"));
  EXPECT_EQ(pm->kifu, "Pe2_Pe4 Pe7_Pe5 Ng1_Nf3 Nb8_Nc6");
  // Five numbers for four moves, as the column opens with the starting position's 0. Pawn moves
  // give 0, then the two knight moves count 1 and 2.
  EXPECT_EQ(pm->c50, "0 0 0 1 2");
  EXPECT_EQ(pm->kifuAll, pm->kifu);
  EXPECT_EQ(pm->c50All, pm->c50);
  ASSERT_TRUE(Play("f3e5"));
  EXPECT_EQ(pm->kifu.substr(pm->kifu.rfind(' ') + 1), "Nf3_Ne5_Pe5");

  PieceManager fresh;
  // The trailing space matters: the promotion has to join the last token, not start a new one.
  fresh.kifu = "Ng1_Nf3 ";
  fresh.AddKifuPromotion(PieceType::Queen);
  EXPECT_EQ(fresh.kifu, "Ng1_Nf3=Q");
  EXPECT_EQ(fresh.kifuAll, fresh.kifu);
}

TEST_F(KifuWrite, BlackCastlingAndTheFirstKnightMove) {
  Open();
  ASSERT_TRUE(Play("g1f3"));
  EXPECT_EQ(pm->c50, "0 1");
  ASSERT_TRUE(Play("g8f6 e2e3 e7e6 f1e2 f8e7 a2a3 e8g8"));
  // The leading space rules out queen's side castling, whose last four characters would be "-O-O".
  EXPECT_EQ(pm->kifu.substr(pm->kifu.size() - 4), " O-O");
}

}  // namespace
