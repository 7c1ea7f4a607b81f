/*
 * Sends one score to the online list. Everything taken from the entry goes into the address during
 * construction, so the worker only performs the GET and never touches the entry.
 */
#include "highscores/OnlineHighscoreSubmit.h"

#include "highscores/HighScoreEntry.h"
#include "highscores/SubmitCheck.h"
#include "highscores/URLConnection.h"

namespace VQ2 {

OnlineHighscoreSubmit::SubmitJob::SubmitJob(const std::string& gameName, const std::string& address,
                                            HighScoreEntry& entry, const std::string& key)
    : Job(gameName, address, "nodup", kTimeoutMs)
{
    // Computed here because the job keeps neither the entry nor the key.
    url.addParameter("score", submitCheckValue(gameName, entry.getName().bytes(), entry.getScore(), key));
    url.addParameter("noresponse", "true");
    entry.addRequestParameters(url);
}

int32_t OnlineHighscoreSubmit::SubmitJob::perform()
{
    // The reply's body is not read.
    return get(nullptr) == URLConnection::Failed ? -1 : 0;
}

OnlineHighscoreSubmit::OnlineHighscoreSubmit(const std::string& gameName, const std::string& address,
                                             HighScoreEntry& entry, const std::string& key)
    : OnlineHighscoreTask(std::make_shared<SubmitJob>(gameName, address, entry, key))
{
}

} // namespace VQ2
