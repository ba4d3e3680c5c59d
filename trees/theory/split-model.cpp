// see split-model.h: the model's start and the adding of one size's splits.
#include "split-model.h"

void start_split_model(split_model *model) {
  model->largest = 1;
  model->entries.clear();
  model->first.assign(3, 0);  // sizes 0 and 1 have none; size 2 starts at 0
}

void add_split_size(split_model *model, const std::vector<split_entry> &splits) {
  model->entries.insert(model->entries.end(), splits.begin(), splits.end());
  model->largest++;
  model->first.push_back(model->entries.size());
}
