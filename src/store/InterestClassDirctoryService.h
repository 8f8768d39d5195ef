#pragma once
// How far the viewer got in each interest-class video, one row per video and user of the object
// store's "InterestClassDirctory" table, looked up by the video's id for the signed-in user
// ("userIdNumber"): the next person on the device starts from nothing. Rows kept before they were
// filed per user belong to the first user who looks for their video. Rows are made the first
// time a video is listed and never removed. Main thread only.

namespace kit::sql {
class Database;
}

namespace pellak {

struct VideoEntity;

class InterestClassDirctoryService {
public:
    InterestClassDirctoryService() = delete;

    // The user defaults key of the signed-in user's id.
    static constexpr const char* kUserIdKey = "userIdNumber";

    // Copies the stored progress into the record. A video without a row of the user's gets zero
    // progress and a new row; one with several rows is left as it is.
    static void selectInterestClassDirctoryById(VideoEntity& video, kit::sql::Database& context);
    // Inserts a row for the video with zero progress (it never updates one).
    static void createOrUpdateInterestClassDirctory(const VideoEntity& video, kit::sql::Database& context);
    // Writes the record's progress into its row when there is exactly one.
    static void updateInterestClassDirctoryById(const VideoEntity& video, kit::sql::Database& context);
};

} // namespace pellak
