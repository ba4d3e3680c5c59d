// vestrel: every build is checked by an independent walk of the record (BST
// order, the pool's insertion order, height and IPL recomputed).
#include "vestrel-readout.h"
#include "vestrel-record.h"

#include <limits.h>
#include <pthread.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "scripted_rand.h"

namespace {

struct walk_result {
  int nodes = 0;
  int height = 0;
  long long ipl = 0;
  bool ordered = true;
};

void walk(const bst_node *node, int depth, long long low, long long high,
          walk_result *w) {
  // Iterative: a degenerate tree of a million nodes must not exhaust the stack.
  struct frame {
    const bst_node *node;
    int depth;
    long long low, high;
  };
  std::vector<frame> stack{{node, depth, low, high}};
  while (!stack.empty()) {
    const frame f = stack.back();
    stack.pop_back();
    if (f.node == nullptr) continue;
    w->nodes++;
    w->height = std::max(w->height, f.depth + 1);
    w->ipl += f.depth;
    if (f.node->key < f.low || f.node->key >= f.high) w->ordered = false;
    stack.push_back({f.node->left, f.depth + 1, f.low, f.node->key});
    stack.push_back({f.node->right, f.depth + 1, f.node->key, f.high});
  }
}

// Keys in a left subtree are below the node's key; in a right one at or above.
walk_result check_tree(bst_record *t, int inserted) {
  walk_result w;
  walk(t->root, 0, LLONG_MIN, LLONG_MAX, &w);
  EXPECT_TRUE(w.ordered);
  EXPECT_EQ(w.nodes, inserted);
  EXPECT_EQ(t->next_free, inserted);
  EXPECT_EQ(get_bst_height(t), w.height);
  EXPECT_EQ(get_bst_ipl(t), w.ipl > INT_MAX ? INT_MAX : w.ipl);
  EXPECT_EQ(bst_full_ipl(t), w.ipl);
  if (inserted > 0) {
    EXPECT_EQ(t->root, &t->pool[0]);
  }
  return w;
}

class Vestrel : public ::testing::Test {
 protected:
  void TearDown() override {
    for (bst_record *t : trees) destroy_bst(t);
    unscript_rand();
  }
  bst_record *make(int n) {
    bst_record *t = init_bst(n);
    EXPECT_NE(t, nullptr);
    trees.push_back(t);
    return t;
  }
  std::vector<bst_record *> trees;
};

TEST_F(Vestrel, RefusesCapacityOfZeroOrLess) {
  EXPECT_EQ(init_bst(0), nullptr);
  EXPECT_EQ(init_bst(-1), nullptr);
}

TEST_F(Vestrel, PoolThatCannotBeHadIsRefused) {
  EXPECT_EQ(init_bst(INT_MAX), nullptr);
}

TEST_F(Vestrel, FreshTreeIsEmpty) {
  bst_record *t = make(10);
  EXPECT_EQ(t->root, nullptr);
  EXPECT_EQ(get_bst_height(t), 0);
  EXPECT_EQ(get_bst_ipl(t), 0);
  for (int i = 0; i < 10; i++) EXPECT_EQ(t->pool[i].key, 0);
}

TEST_F(Vestrel, InsertArrayShapes) {
  const struct {
    const char *what;
    std::vector<int> keys;
    int height, ipl;
  } cases[] = {
      {"no keys", {}, 0, 0},
      {"root with two leaves", {1, 0, 2}, 2, 2},
      {"ascending keys: a path of right children", {0, 1, 2, 3}, 4, 6},
      {"equal keys go right", {5, 5, 5}, 3, 3},
      {"negative keys; an equal key goes right", {-4, -9, 7, -4}, 3, 4},
  };
  bst_record *t = make(8);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    insert_array(t, (int)c.keys.size(), c.keys.data());
    check_tree(t, (int)c.keys.size());
    EXPECT_EQ(get_bst_height(t), c.height);
    EXPECT_EQ(get_bst_ipl(t), c.ipl);
    for (size_t i = 0; i < c.keys.size(); i++) EXPECT_EQ(t->pool[i].key, c.keys[i]);
  }
}

TEST_F(Vestrel, InsertArrayLinksAsStated) {
  bst_record *t = make(4);
  const int keys[] = {1, 0, 2};
  insert_array(t, 3, keys);
  EXPECT_EQ(t->root->left, &t->pool[1]);
  EXPECT_EQ(t->root->right, &t->pool[2]);
  const int path[] = {5, 5, 5};
  insert_array(t, 3, path);
  EXPECT_EQ(t->root->left, nullptr);
  EXPECT_EQ(t->root->right, &t->pool[1]);
  EXPECT_EQ(t->pool[1].right, &t->pool[2]);
  EXPECT_EQ(ins_bst, t);
  EXPECT_EQ(ins_num, 5);
}

TEST_F(Vestrel, InsertArrayStopsAtTheCapacity) {
  bst_record *t = make(3);
  const int keys[] = {4, 2, 6, 1, 3};
  insert_array(t, 5, keys);
  check_tree(t, 3);
  insert_array(t, -2, keys);
  check_tree(t, 0);
}

// Ascending keys make a path.  The insertion runs on a thread with a 64 KiB
// stack, which recursion one call per level would overflow long before the
// 70,000th key; the IPL of 70,000 ascending keys passes INT_MAX.
TEST_F(Vestrel, LongPathNeedsNoStackAndSaturatesTheIpl) {
  const int n = 70000;
  bst_record *t = make(n);
  std::vector<int> keys(n);
  for (int i = 0; i < n; i++) keys[i] = i;
  struct job {
    bst_record *t;
    const int *keys;
    int n;
  } work{t, keys.data(), n};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 64 * 1024);
  pthread_t thread;
  ASSERT_EQ(pthread_create(
                &thread, &attr,
                [](void *arg) -> void * {
                  job *w = (job *)arg;
                  insert_array(w->t, w->n, w->keys);
                  return nullptr;
                },
                &work),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  EXPECT_EQ(get_bst_height(t), n);
  EXPECT_EQ(get_bst_ipl(t), INT_MAX);
  check_tree(t, n);
  // 65,536 ascending keys are the most whose IPL still fits an int.
  insert_array(t, 65536, keys.data());
  EXPECT_EQ(get_bst_ipl(t), 65536LL * 65535 / 2);
}

TEST_F(Vestrel, SingleKeyTreeDrawsOnce) {
  bst_record *t = make(1);
  script_rand({32767});
  gen_random_bst(t);
  EXPECT_EQ(scripted_draws(), 1);
  EXPECT_EQ(t->root->key, 0);
  EXPECT_EQ(get_bst_height(t), 1);
  EXPECT_EQ(get_bst_ipl(t), 0);
}

// n = 2: position 0 is exchanged with 0 for r < 16384 and with 1 from there on.
TEST_F(Vestrel, TwoKeysSplitAtHalfTheRange) {
  bst_record *t = make(2);
  const struct {
    int r0, r1, root;
  } cases[] = {
      {16383, 32767, 0},  // 0 1: neither position moves
      {16384, 32767, 1},  // position 0 takes key 1: 1 0
      {0, 0, 1},          // position 1 gives its key to position 0: 1 0
  };
  for (const auto &c : cases) {
    script_rand({c.r0, c.r1});
    gen_random_bst(t);
    EXPECT_EQ(scripted_draws(), 2);
    EXPECT_EQ(t->root->key, c.root) << c.r0 << " " << c.r1;
    EXPECT_EQ(get_bst_height(t), 2);
    EXPECT_EQ(get_bst_ipl(t), 1);
  }
}

// With r = 32767 at every position, j = floor(n * 32767 / 32768): for
// n = 100000 that is 99996, a product that does not fit 32 bits.  Position 0
// is exchanged once and never again, so the root holds key 99996.
// Every draw at its greatest: each step exchanges with the last position,
// which the index reaches but never passes.  Up to 32768 keys a step takes
// one draw, beyond that two, so the last key can be chosen at every size.
TEST_F(Vestrel, IndexStaysBelowTheCapacity) {
  const struct {
    int n, draws_per_key;
  } cases[] = {{100, 1}, {32768, 1}, {32769, 2}, {100000, 2}};
  for (const auto &c : cases) {
    bst_record *t = make(c.n);
    script_rand({}, 32767);
    gen_random_bst(t);
    EXPECT_EQ(scripted_draws(), (long)c.draws_per_key * c.n) << c.n;
    EXPECT_EQ(t->root->key, c.n - 1) << c.n;
    check_tree(t, c.n);
  }
}

TEST_F(Vestrel, RandomTreesHoldEveryKeyOnceAndTheirMeasures) {
  for (int n : {1, 2, 3, 10, 257, 5000}) {
    bst_record *t = make(n);
    for (unsigned seed = 1; seed <= 20; seed++) {
      srand(seed);
      gen_random_bst(t);
      check_tree(t, n);
      std::vector<int> keys;
      for (int i = 0; i < n; i++) keys.push_back(t->pool[i].key);
      std::sort(keys.begin(), keys.end());
      for (int i = 0; i < n; i++) ASSERT_EQ(keys[i], i);
      ASSERT_EQ(ins_bst, t);
      ASSERT_EQ(ins_num, t->pool[n - 1].key);
    }
  }
}

// gen_random_bst links the shuffled keys in one pass; inserting the same keys
// one by one from the root (insert_array) must give the very same record.
TEST_F(Vestrel, RandomBuildEqualsOneByOneInsertion) {
  const struct {
    int n;
    unsigned seeds;
  } cases[] = {{1, 3},  {2, 10},  {3, 30},    {4, 30},
               {7, 30}, {64, 30}, {1000, 10}, {100000, 2}};
  for (const auto &c : cases) {
    bst_record *linked = make(c.n), *inserted = make(c.n);
    std::vector<int> keys(c.n);
    for (unsigned seed = 1; seed <= c.seeds; seed++) {
      SCOPED_TRACE(testing::Message() << "n " << c.n << " seed " << seed);
      srand(seed);
      gen_random_bst(linked);
      ASSERT_EQ(ins_bst, linked);
      const int last_key = ins_num;
      for (int i = 0; i < c.n; i++) keys[i] = linked->pool[i].key;
      insert_array(inserted, c.n, keys.data());
      EXPECT_EQ(last_key, ins_num);
      EXPECT_EQ(get_bst_height(linked), get_bst_height(inserted));
      EXPECT_EQ(get_bst_ipl(linked), get_bst_ipl(inserted));
      EXPECT_EQ(linked->next_free, inserted->next_free);
      EXPECT_EQ(linked->root - linked->pool, inserted->root - inserted->pool);
      auto index = [](const bst_record *t, const bst_node *node) {
        return node == nullptr ? -1L : (long)(node - t->pool);
      };
      for (int i = 0; i < c.n; i++) {
        ASSERT_EQ(index(linked, linked->pool[i].left),
                  index(inserted, inserted->pool[i].left))
            << i;
        ASSERT_EQ(index(linked, linked->pool[i].right),
                  index(inserted, inserted->pool[i].right))
            << i;
      }
    }
  }
}

TEST_F(Vestrel, EveryBuildStartsFromTheIdentity) {
  bst_record *t = make(50);
  std::vector<int> first, second;
  for (auto *keys : {&first, &second}) {
    script_rand({}, 12345);
    gen_random_bst(t);
    for (int i = 0; i < 50; i++) keys->push_back(t->pool[i].key);
  }
  EXPECT_EQ(first, second);
}

}  // namespace
