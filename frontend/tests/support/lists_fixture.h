// A started program whose nine lists are all activated, over a folder C:\MEDIA of small
// pictures, savers, themes and sounds, good and broken.
#pragma once

#include <string>
#include <vector>

#include "frontend/Categories.h"
#include "support/tessivar_fixture.h"

class TListBox;

class ListsFixture : public TessivarFixture {
protected:
  void SetUp() override;
  // Switches to the category as the user does and puts these entries into its list.
  void Show(TCategory category, const std::vector<std::string> &entries);
};

// A file of C:\MEDIA.
inline std::string MediaPath(const std::string &name) { return "C:\\MEDIA\\" + name; }

std::vector<std::string> Items(TListBox *list);
std::vector<int> Highlighted(TListBox *list);
// The key names of a section, in file order, as the profile functions give them.
std::vector<std::string> Keys(const std::string &file, const std::string &section);
